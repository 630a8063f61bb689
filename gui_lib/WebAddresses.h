#pragma once

// The maker's web pages the GUI opens (through corvane::gui::ExternalOpener).
namespace corvane::gui::WebAddresses
{
/** The maker's web site, ending in "/". */
inline constexpr const char* site = "https://www.corvane.example/";

/** The support page: the site followed by "help-and-support/". */
inline constexpr const char* support = "https://www.corvane.example/help-and-support/";
} // namespace corvane::gui::WebAddresses
