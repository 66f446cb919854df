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

// Every key the program keeps, with its default. Buddy voices are stored
// under BuddyVoiceKey() instead.
namespace keys {
inline constexpr SettingKey Acronyms{"Acronyms", "1"};
inline constexpr SettingKey Announce{"Announce", "0"};
inline constexpr SettingKey Dictionary{"Dictionary", "None"};
inline constexpr SettingKey FWidth{"FWidth", "5280"};
inline constexpr SettingKey FHeight{"FHeight", "2505"};
inline constexpr SettingKey FTop{"FTop", "1"};
inline constexpr SettingKey FLeft{"FLeft", ""}; // screen width - window width
inline constexpr SettingKey FFont{"FFont", "MS Sans Serif"};
inline constexpr SettingKey FSize{"FSize", "18"};
inline constexpr SettingKey Width{"Width", "1000"};
inline constexpr SettingKey Height{"Height", "1000"};
inline constexpr SettingKey Top{"Top", ""};   // centred on the screen
inline constexpr SettingKey Left{"Left", ""}; // centred on the screen
inline constexpr SettingKey MTimer{"MTimer", "250"};
inline constexpr SettingKey ProxyHost{"ProxyHost", ""};
inline constexpr SettingKey ProxyPort{"ProxyPort", "1080"};
inline constexpr SettingKey QHShow{"QHShow", ""};
inline constexpr SettingKey StartMin{"StartMin", "False"};
inline constexpr SettingKey TB{"TB", "ClipBoard"};
inline constexpr SettingKey TextWindow{"TextWindow", "0"};
inline constexpr SettingKey Tray{"Tray", "1"};
inline constexpr SettingKey Zip{"Zip", ""};

inline constexpr SettingKey All[] = {
    Acronyms, Announce, Dictionary, FWidth,    FHeight,   FTop,   FLeft,    FFont, FSize,      Width, Height,
    Top,      Left,     MTimer,     ProxyHost, ProxyPort, QHShow, StartMin, TB,    TextWindow, Tray,  Zip};
} // namespace keys

QString ReadSetting(const SettingsStore &store, const SettingKey &key);
QString ReadSetting(const SettingsStore &store, const SettingKey &key, const QString &computedDefault);
void WriteSetting(SettingsStore &store, const SettingKey &key, const QString &value);

// "BuddyVoice^" + source letter + "^" + buddy name.
QString BuddyVoiceKey(const QString &sourceLetter, const QString &buddyName);

// Stored texts as numbers and flags. A text that does not convert gives
// nothing, so that the caller keeps what it had.
std::optional<int> SettingToInt(const QString &text);
std::optional<double> SettingToNumber(const QString &text);
std::optional<bool> SettingToBool(const QString &text);
// Decimal text: a minus sign when negative, a point only for a fraction.
QString NumberToSetting(double value);

} // namespace vocalia
