#pragma once

#include <QString>

#include <optional>

namespace vocalia {

class SettingsStore;

// One stored preference: its key and the text it reads as when absent.
// Keys whose default depends on the screen carry an empty default and are
// read with the default the caller works out.
struct SettingKey
{
    const char *name;
    const char *defaultValue;

    QString key() const { return QString::fromLatin1(name); }
    QString defaultText() const { return QString::fromLatin1(defaultValue); }
};

// Every key the program keeps, named for what it holds, beside the text it
// is stored under and its default. Buddy voices are stored under
// buddyVoiceKey() instead.
namespace keys {
inline constexpr SettingKey AcronymsEnabled{"Acronyms", "1"};
inline constexpr SettingKey AnnounceChatArrivals{"Announce", "0"};
inline constexpr SettingKey TranslationDictionary{"Dictionary", "None"};
inline constexpr SettingKey TextWindowWidth{"FWidth", "5280"};
inline constexpr SettingKey TextWindowHeight{"FHeight", "2505"};
inline constexpr SettingKey TextWindowTop{"FTop", "1"};
inline constexpr SettingKey TextWindowLeft{"FLeft", ""}; // screen width - window width
inline constexpr SettingKey TextWindowFont{"FFont", "MS Sans Serif"};
inline constexpr SettingKey TextWindowFontSize{"FSize", "18"};
inline constexpr SettingKey MainWindowWidth{"Width", "1000"};
inline constexpr SettingKey MainWindowHeight{"Height", "1000"};
inline constexpr SettingKey MainWindowTop{"Top", ""};   // centred on the screen
inline constexpr SettingKey MainWindowLeft{"Left", ""}; // centred on the screen
inline constexpr SettingKey MyNames{"MyNames", ""};     // comma-separated
// The programs whose desktop notifications are read, comma-separated.
inline constexpr SettingKey NotifyApps{"NotifyApps",
                                       "Telegram Desktop, Element, Signal, Discord, Slack, Gajim, "
                                       "Thunderbird, HexChat, Pidgin, Konversation, Dino, Fractal, "
                                       "Polari, Skype, Teams, WhatsApp"};
// The programs "Any chat program" reads, comma-separated, as they name
// themselves on the accessibility bus (any letter case). Terminals are read
// only when the user adds them.
inline constexpr SettingKey ChatApps{"ChatApps",
                                     "Chromium, Google Chrome, Firefox, Discord, Slack, Element, "
                                     "Signal, Microsoft Teams, Teams, WhatsApp, Telegram Desktop, "
                                     "Polari, HexChat, Dino, Gajim, org.gajim.Gajim, Fractal, "
                                     "Quassel IRC"};
// The conversations and programs left out of "Any chat program", one a line:
// "program" or "program<TAB>conversation".
inline constexpr SettingKey ChatLeftOut{"ChatLeftOut", ""};
inline constexpr SettingKey PollInterval{"MTimer", "250"};
inline constexpr SettingKey ProxyHost{"ProxyHost", ""};
inline constexpr SettingKey ProxyPort{"ProxyPort", "1080"};
inline constexpr SettingKey QuickHelpShown{"QHShow", ""};
inline constexpr SettingKey StartMinimized{"StartMin", "False"};
inline constexpr SettingKey ChosenSource{"TB", "ClipBoard"};
inline constexpr SettingKey TextWindowShown{"TextWindow", "0"};
inline constexpr SettingKey MinimizeToTray{"Tray", "1"};
inline constexpr SettingKey ZipCode{"Zip", ""};
// The speech engine: "0" espeak-ng (built in), "1" the desktop's speech service.
inline constexpr SettingKey SpeechEngine{"Engine", "0"};
// The reading rules (base/readingrules.h): each is off while its key is
// absent or holds its default.
inline constexpr SettingKey IgnoreNames{"IgnoreNames", ""};        // comma-separated
inline constexpr SettingKey IgnorePattern{"IgnorePattern", ""};    // a regular expression
inline constexpr SettingKey IgnorePrefixes{"IgnorePrefixes", ""};  // characters, such as "!"
inline constexpr SettingKey OnlyKeywords{"OnlyKeywords", ""};      // comma-separated
inline constexpr SettingKey MaxLength{"MaxLength", "0"};           // characters; 0: no limit
inline constexpr SettingKey SqueezeRepeats{"SqueezeRepeats", "0"}; // "1": squeeze repeats
inline constexpr SettingKey Emoji{"Emoji", "0"};                   // 0: as they are, 1: by name, 2: dropped
// 0: never, 1: when the sender changes or after a quiet minute, 2: always.
inline constexpr SettingKey AnnounceSender{"AnnounceSender", "0"};
inline constexpr SettingKey SenderTemplate{"SenderTemplate", "%1 says"}; // %1: the sender's spoken name
inline constexpr SettingKey Backlog{"Backlog", "0"}; // new messages of one conversation; 0: no limit
// Keys for the whole desktop, as "Ctrl+Alt+S"; none by default.
inline constexpr SettingKey GlobalKeyStop{"GlobalKeyStop", ""};
inline constexpr SettingKey GlobalKeyRepeat{"GlobalKeyRepeat", ""};
inline constexpr SettingKey GlobalKeyPause{"GlobalKeyPause", ""};
// Other sound is lowered to this percentage while Vocalia speaks; 0: left alone.
inline constexpr SettingKey Duck{"Duck", "0"};
// "1": each message is spoken with a voice of the language it is written in.
inline constexpr SettingKey SpeakInLanguage{"SpeakInLanguage", "0"};

inline constexpr SettingKey All[] = {AcronymsEnabled,
                                     AnnounceChatArrivals,
                                     TranslationDictionary,
                                     TextWindowWidth,
                                     TextWindowHeight,
                                     TextWindowTop,
                                     TextWindowLeft,
                                     TextWindowFont,
                                     TextWindowFontSize,
                                     MainWindowWidth,
                                     MainWindowHeight,
                                     MainWindowTop,
                                     MainWindowLeft,
                                     MyNames,
                                     NotifyApps,
                                     ChatApps,
                                     ChatLeftOut,
                                     PollInterval,
                                     ProxyHost,
                                     ProxyPort,
                                     QuickHelpShown,
                                     StartMinimized,
                                     ChosenSource,
                                     TextWindowShown,
                                     MinimizeToTray,
                                     ZipCode,
                                     SpeechEngine,
                                     IgnoreNames,
                                     IgnorePattern,
                                     IgnorePrefixes,
                                     OnlyKeywords,
                                     MaxLength,
                                     SqueezeRepeats,
                                     Emoji,
                                     AnnounceSender,
                                     SenderTemplate,
                                     Backlog,
                                     GlobalKeyStop,
                                     GlobalKeyRepeat,
                                     GlobalKeyPause,
                                     Duck,
                                     SpeakInLanguage};
} // namespace keys

QString readSetting(const SettingsStore &store, const SettingKey &key);
QString readSetting(const SettingsStore &store, const SettingKey &key, const QString &computedDefault);
void writeSetting(SettingsStore &store, const SettingKey &key, const QString &value);

// "BuddyVoice^" + source letter + "^" + buddy name.
QString buddyVoiceKey(const QString &sourceLetter, const QString &buddyName);
// "BuddyAlias^" + source letter + "^" + buddy name: the name a buddy is
// announced by, beside their voice.
QString buddyAliasKey(const QString &sourceLetter, const QString &buddyName);

// Stored texts as numbers and flags. A text that does not convert gives
// nothing, so that the caller keeps what it had.
std::optional<int> settingToInt(const QString &text);
std::optional<double> settingToNumber(const QString &text);
std::optional<bool> settingToBool(const QString &text);
// Decimal text: a minus sign when negative, a point only for a fraction.
QString numberToSetting(double value);

} // namespace vocalia
