/*
 * Converts between doubles and text through std::to_chars and std::from_chars, which ignore the
 * process locale. parseNumber takes the whole trimmed text as one number. readLeadingNumber reads
 * a number at the start of the text and gives 0 when there is none. formatNumber writes about 16
 * significant digits: fixed form for moderate magnitudes and scientific form for very large or
 * small ones, with trailing zeros trimmed by reduceLength.
 */
#include "core/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace corvane
{
namespace
{
std::string toChars (double value, std::chars_format format, int precision)
{
    char buffer[400]; // enough for any double in fixed form with 20 decimals
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    // If conversion fails, an empty string is returned.
    return result.ec == std::errc() ? std::string (buffer, result.ptr) : std::string();
}

/** JUCE's trimming of a number text: trailing zeros after the point (one
    kept right after it), and a zero exponent or its leading zeros. */
std::string reduceLength (const std::string& s)
{
    // Scans backwards and never reaches the first character. trimStart..trimEnd marks the
    // mantissa's trailing zeros; exponentTrimStart..exponentTrimEnd marks a plus sign and leading
    // exponent zeros. A minus sign is kept.
    const size_t start = 0, end = s.size();
    auto trimStart = end, trimEnd = end;
    auto exponentTrimStart = end, exponentTrimEnd = end;
    char currentChar = '\0';

    for (auto c = end; c-- > start + 1;)
    {
        currentChar = s[c];

        if (currentChar == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (currentChar == '.')
        {
            // A point followed only by zeros keeps one zero, so 3.000 becomes 3.0.
            if (trimStart == c + 1 && trimStart != end && s[trimStart] == '0')
                ++trimStart;

            break;
        }
        else if (currentChar == 'e' || currentChar == 'E')
        {
            auto next = c + 1;

            if (next != end)
            {
                if (s[next] == '-')
                    ++next;

                exponentTrimStart = next;

                if (next != end && s[next] == '+')
                    ++next;

                exponentTrimEnd = next;
            }

            while (next != end && s[next++] == '0')
                exponentTrimEnd = next;

            // An exponent of only zeros is dropped together with its e, so 5.000e+00 becomes 5.0.
            if (exponentTrimEnd == end)
                exponentTrimStart = c;

            trimStart = c;
            trimEnd = trimStart;
        }
    }

    auto part = [&s] (size_t from, size_t to) { return s.substr (from, to - from); };

    // The result is the text outside both ranges. For 1.500000e+03, the ranges cover 00000 and +0,
    // giving 1.5e3.
    if ((trimStart != trimEnd && currentChar == '.') || exponentTrimStart != exponentTrimEnd)
    {
        if (trimStart == trimEnd)
            return part (start, exponentTrimStart) + part (exponentTrimEnd, end);

        if (exponentTrimStart == exponentTrimEnd)
            return part (start, trimStart) + part (trimEnd, end);

        // The ranges touch when the whole exponent goes, because both then start at the e.
        if (trimEnd == exponentTrimStart)
            return part (start, trimStart) + part (exponentTrimEnd, end);

        return part (start, trimStart) + part (trimEnd, exponentTrimStart) + part (exponentTrimEnd, end);
    }

    // Text with nothing to trim, such as text without a point, comes back unchanged.
    return s;
}

int decimalPlacesFor (double magnitude)
{
    // Decimals are chosen so the digits total about 16 significant: one decimal more per power of
    // ten below 1, one fewer per power above. So 0.05 gets 17 decimals and 250 gets 13.
    if (magnitude < 1.0)
    {
        if (magnitude >= 1.0e-3)
        {
            if (magnitude >= 1.0e-1) return 16;
            if (magnitude >= 1.0e-2) return 17;
            return 18;
        }

        return magnitude >= 1.0e-4 ? 19 : 20;
    }

    if (magnitude < 1.0e3)
    {
        if (magnitude < 1.0e1) return 15;
        if (magnitude < 1.0e2) return 14;
        return 13;
    }

    if (magnitude < 1.0e4) return 12;
    if (magnitude < 1.0e5) return 11;
    return 10;
}
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto* begin = trimmed.toRawUTF8();
    const auto* end = begin + trimmed.getNumBytesAsUTF8();

    // from_chars takes a minus sign only.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    // Empty text, text that is not a number, trailing characters such as "12abc", or an
    // out-of-range value give no result.
    if (begin == end || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;

    return value;
}

double readLeadingNumber (const juce::String& text)
{
    // Only leading space is trimmed; text after the number is ignored.
    const auto trimmed = text.trimStart();
    const auto* begin = trimmed.toRawUTF8();
    const auto* end = begin + trimmed.getNumBytesAsUTF8();
    auto negative = false;

    if (begin != end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';

    // A second sign is no number (from_chars would take a minus).
    if (begin == end || *begin == '+' || *begin == '-')
        return 0.0;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    if (result.ec == std::errc::result_out_of_range)
    {
        // Only the direction is missing: the C library tells it, in the
        // classic locale whatever the process uses.
        const std::string digits (begin, result.ptr);
       #if JUCE_WINDOWS
        // The C locale is created once and kept for the rest of the process.
        static const auto classic = _create_locale (LC_ALL, "C");
        value = std::abs (_strtod_l (digits.c_str(), nullptr, classic));
       #else
        static const auto classic = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
        value = std::abs (strtod_l (digits.c_str(), nullptr, classic));
       #endif
    }
    else if (result.ec != std::errc())
    {
        // Text with no number at its start, such as "abc", reads as 0.
        return 0.0;
    }

    return negative ? -value : value;
}

juce::String formatNumber (double value)
{
    if (std::isnan (value))
        return "nan";

    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    const auto magnitude = std::abs (value);

    // Magnitudes from 1e6 up and at or below 1e-5 go to scientific form with 15 decimals. Zero
    // lands here too: 0.000000000000000e+00 trims to 0.0.
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
        return reduceLength (toChars (value, std::chars_format::scientific, 15));

    // Whole values print with one decimal, so 42 gives 42.0.
    if ((double) (int) value == value)
        return toChars (value, std::chars_format::fixed, 1);

    // 0.25 gets 16 decimals, 0.2500000000000000, which trims to 0.25.
    return reduceLength (toChars (value, std::chars_format::fixed, decimalPlacesFor (magnitude)));
}

juce::String formatGeneral (double value, int significantDigits)
{
    // A negative digit count is passed to to_chars as 0.
    return toChars (value, std::chars_format::general, juce::jmax (0, significantDigits));
}

juce::String formatFixed (double value, int decimals)
{
    // Decimals are clamped to 0..20, the most that toChars' 400-byte buffer is sized for.
    return toChars (value, std::chars_format::fixed, juce::jlimit (0, 20, decimals));
}
} // namespace corvane
