# Checks that includes in src/ only run down the layers:
#   base → text → sources → dictionaries → speech → buddies → monitor → extras → shell → ui → app
# sources (what the program knows of each source: its descriptor and its
# line rules) needs only base's values and text's helpers (markup, letter
# case); everything that asks about a source stands above it: the buddy
# list fill and the profiles' letters (buddies), the readers (monitor), the
# shell and the ui.
# with platform beside them, implementing base's interfaces (it includes base
# and itself only, and only app includes it). Inside platform, one folder per
# outside system, in the order
#   storage → audio → engines → dbus → accessibility → x11 → wayland → language
# a folder includes only itself and those before it; the files at platform's
# top, which put the pieces together, include any of them. A file of the core library may
# include no header of Qt's Gui or Widgets modules and no file of the ui or
# platform libraries.
#
# Run with cmake -DSOURCE_DIR=... -DTARGETS_FILE=... -DQT_GUI_HEADERS=...
#   -DQT_WIDGETS_HEADERS=... -P CheckIncludes.cmake
# TARGETS_FILE lists "target=path" lines, one per source file of the libraries.

set(order base text sources dictionaries speech buddies monitor extras shell ui app)
set(platform_order storage audio engines dbus accessibility x11 wayland language)

file(STRINGS "${TARGETS_FILE}" target_lines)
foreach(line ${target_lines})
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${line}")
  get_filename_component(path "${CMAKE_MATCH_2}" ABSOLUTE BASE_DIR "${SOURCE_DIR}/src")
  file(RELATIVE_PATH rel "${SOURCE_DIR}/src" "${path}")
  set("target_of_${rel}" "${CMAKE_MATCH_1}")
endforeach()

set(failures "")
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" folder "${file}")
  list(FIND order "${folder}" folder_rank)
  set(file_target "${target_of_${file}}")
  file(STRINGS "${SOURCE_DIR}/src/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(include ${includes})
    if(include MATCHES "#[ \t]*include[ \t]*\"(([a-z0-9_]+)/[^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      set(header_folder "${CMAKE_MATCH_2}")
      list(FIND order "${header_folder}" header_rank)
      if(folder STREQUAL "platform")
        if(NOT header_folder STREQUAL "platform" AND NOT header_folder STREQUAL "base")
          list(APPEND failures "${file}: platform includes ${header} (platform may include base only)")
        endif()
        if(header_folder STREQUAL "platform" AND file MATCHES "^platform/([a-z0-9]+)/")
          set(system "${CMAKE_MATCH_1}")
          list(FIND platform_order "${system}" system_rank)
          set(header_system "")
          if(header MATCHES "^platform/([a-z0-9]+)/")
            set(header_system "${CMAKE_MATCH_1}")
          endif()
          list(FIND platform_order "${header_system}" header_system_rank)
          if(system_rank EQUAL -1)
            list(APPEND failures "${file}: platform/${system} is not in the include check's platform order")
          elseif(header_system_rank EQUAL -1 OR header_system_rank GREATER system_rank)
            list(APPEND failures "${file}: platform/${system} includes ${header}, which comes after it")
          endif()
        endif()
      elseif(header_folder STREQUAL "platform")
        if(NOT folder STREQUAL "app")
          list(APPEND failures "${file}: includes ${header} (only app includes platform)")
        endif()
      elseif(header_rank GREATER folder_rank)
        list(APPEND failures "${file}: includes ${header} from ${header_folder}, a layer above ${folder}")
      endif()
      set(header_target "${target_of_${header}}")
      if(file_target STREQUAL "vocalia_core" AND header_target AND NOT header_target STREQUAL "vocalia_core")
        list(APPEND failures "${file}: core includes ${header} of ${header_target}")
      endif()
      if(file_target STREQUAL "vocalia_ui" AND header_target STREQUAL "vocalia_platform")
        list(APPEND failures "${file}: ui includes ${header} of the platform library")
      endif()
    elseif(include MATCHES "#[ \t]*include[ \t]*<([A-Za-z0-9_/]+)>" AND file_target STREQUAL "vocalia_core")
      set(header "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^Qt(Gui|Widgets)/" "" bare "${header}")
      if(header MATCHES "^Qt(Gui|Widgets)/" OR EXISTS "${QT_GUI_HEADERS}/${bare}"
         OR EXISTS "${QT_WIDGETS_HEADERS}/${bare}")
        list(APPEND failures "${file}: core includes <${header}>, a Qt Gui or Widgets header")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes that run against the layers:\n${text}")
endif()
message(STATUS "Includes of ${checked} files run down the layers")
