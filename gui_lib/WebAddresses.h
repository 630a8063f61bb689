#pragma once

// The maker's web pages the GUI opens (through corvane::gui::ExternalOpener).
namespace corvane::gui::WebAddresses
{
/** The maker's web site, ending in "/". */
inline constexpr const char* site = "https://www.corvane.example/";

/** The support page: the site followed by "help-and-support/". */
inline constexpr const char* support = "https://www.corvane.example/help-and-support/";

/** The instrument's manual: the site followed by "user-manuals/Lyrn-IV". */
inline constexpr const char* manual = "https://www.corvane.example/user-manuals/Lyrn-IV";
} // namespace corvane::gui::WebAddresses
