#pragma once

#include <QString>

namespace vocalia {

// The maker's web site and the pages the program opens on it.
namespace site {
inline constexpr char16_t InstallVoices[] = u"/tts.htm";
inline constexpr char16_t Support[] = u"/mailform.htm";
inline constexpr char16_t AddVoices[] = u"/imaddvoices.htm";
// Pages that take the product code as their query.
inline constexpr char16_t Demo[] = u"/demo.asp?P=";
inline constexpr char16_t About[] = u"/about.asp?P=";
} // namespace site

// The site the program was built with; an empty build setting means the
// help pages shipped in the "site" folder beside the program.
QString makerSite();
QString makerSiteFor(const QString &configured, const QString &programFolder);
QString productCode();

// The address of a page of the site. A site on the local disk has no server
// to run the ".asp" pages, so those open as the ".htm" page of the same name,
// without the query.
QString makerPage(const QString &makerSite, const QString &path);
// A page that takes the product code.
QString makerProductPage(const QString &makerSite, const QString &path, const QString &productCode);

// What the engine message names as the place the download comes from: the
// site's host, or for help pages on the local disk their folder.
QString makerSiteHostName(const QString &makerSite);

} // namespace vocalia
