#include "platform/x11/x11globalkeys.h"

#include "base/logcategories.h"

#include <QKeySequence>
#include <QSocketNotifier>

#include "platform/x11/xcbconnection.h"

namespace vocalia {

namespace {

constexpr std::uint8_t BadAccess = 10;
// The modifiers a key is told apart by; Caps Lock and Num Lock are not.
constexpr std::uint16_t CountedModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr std::uint16_t IgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// The X keysym of a Qt key: Latin-1 characters are their own keysyms (in
// lower case, as on the key), the function and cursor keys are listed.
std::optional<std::uint32_t> keysymOf(int key)
{
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return static_cast<std::uint32_t>(QChar::toLower(static_cast<char32_t>(key)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbeu + static_cast<std::uint32_t>(key - Qt::Key_F1);
    struct Named
    {
        int key;
        std::uint32_t keysym;
    };
    static constexpr Named named[] = {
        {Qt::Key_Escape, 0xff1b}, {Qt::Key_Tab, 0xff09},      {Qt::Key_Backspace, 0xff08},
        {Qt::Key_Return, 0xff0d}, {Qt::Key_Enter, 0xff8d},    {Qt::Key_Insert, 0xff63},
        {Qt::Key_Delete, 0xffff}, {Qt::Key_Pause, 0xff13},    {Qt::Key_Print, 0xff61},
        {Qt::Key_Home, 0xff50},   {Qt::Key_End, 0xff57},      {Qt::Key_Left, 0xff51},
        {Qt::Key_Up, 0xff52},     {Qt::Key_Right, 0xff53},    {Qt::Key_Down, 0xff54},
        {Qt::Key_PageUp, 0xff55}, {Qt::Key_PageDown, 0xff56}, {Qt::Key_ScrollLock, 0xff14},
    };
    for (const Named &n : named) {
        if (n.key == key)
            return n.keysym;
    }
    return std::nullopt;
}

std::uint16_t modifiersOf(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

X11GlobalKeys::X11GlobalKeys(const QByteArray &display, QObject *parent) : QObject(parent)
{
    const xcb_screen_t *screen = connectXcb(display, m_connection);
    if (!screen)
        return;
    m_root = screen->root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalKeys::readEvents);
}

X11GlobalKeys::~X11GlobalKeys()
{
    for (int i = 0; i < GlobalCommandCount; ++i)
        release(static_cast<GlobalCommand>(i));
    if (m_connection)
        xcb_flush(m_connection);
    xcb_disconnect(m_connection);
}

bool X11GlobalKeys::connected() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

std::optional<std::uint8_t> X11GlobalKeys::keycodeFor(std::uint32_t keysym) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const std::uint8_t first = setup->min_keycode;
    const std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = ownXcb(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0)
        return std::nullopt;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    // The key that gives the keysym unshifted first, else any that gives it.
    for (const int column : {0, -1}) {
        for (int i = 0; i < total; ++i) {
            if (keysyms[i] == keysym && (column < 0 || i % perKey == column))
                return static_cast<std::uint8_t>(first + i / perKey);
        }
    }
    return std::nullopt;
}

std::optional<QString> X11GlobalKeys::grab(GlobalCommand command, const QString &key)
{
    release(command);
    if (key.trimmed().isEmpty())
        return std::nullopt;
    if (!connected())
        return QStringLiteral("The key %1 cannot be taken: the X display cannot be reached.").arg(key);
    const QKeySequence sequence = QKeySequence::fromString(key.trimmed(), QKeySequence::PortableText);
    const std::optional<std::uint32_t> keysym =
        sequence.count() == 1 ? keysymOf(sequence[0].key()) : std::nullopt;
    const std::optional<std::uint8_t> keycode = keysym ? keycodeFor(*keysym) : std::nullopt;
    if (!keycode)
        return QStringLiteral("\"%1\" is no key that can be taken for the whole desktop; choose another.")
            .arg(key);
    const Grab wanted{*keycode, modifiersOf(sequence[0].keyboardModifiers())};
    bool taken = true;
    for (const std::uint16_t ignored : IgnoredModifiers) {
        auto error = ownXcb(xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, wanted.modifiers | ignored,
                                               wanted.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        if (error)
            taken = false;
    }
    if (!taken) {
        for (const std::uint16_t ignored : IgnoredModifiers)
            xcb_ungrab_key(m_connection, wanted.keycode, m_root, wanted.modifiers | ignored);
        xcb_flush(m_connection);
        return QStringLiteral("The key %1 is already taken by another program; choose another.")
            .arg(sequence.toString(QKeySequence::NativeText));
    }
    m_grabs[static_cast<int>(command)] = wanted;
    qCDebug(logging::x11, "the key %s is taken for the whole desktop (key code %u)",
            qUtf8Printable(sequence.toString(QKeySequence::PortableText)), unsigned(wanted.keycode));
    return std::nullopt;
}

void X11GlobalKeys::release(GlobalCommand command)
{
    std::optional<Grab> &grab = m_grabs[static_cast<int>(command)];
    if (!grab || !connected())
        return;
    for (const std::uint16_t ignored : IgnoredModifiers)
        xcb_ungrab_key(m_connection, grab->keycode, m_root, grab->modifiers | ignored);
    xcb_flush(m_connection);
    grab.reset();
}

void X11GlobalKeys::readEvents()
{
    while (auto event = ownXcb(xcb_poll_for_event(m_connection))) {
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            continue;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
        for (int i = 0; i < GlobalCommandCount; ++i) {
            const std::optional<Grab> &grab = m_grabs[i];
            if (grab && grab->keycode == press->detail &&
                grab->modifiers == (press->state & CountedModifiers))
                pressed(static_cast<GlobalCommand>(i));
        }
    }
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}

} // namespace vocalia
