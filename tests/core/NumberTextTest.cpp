#include "core/NumberText.h"
#include "core/SafeXml.h"
#include "engine/CDSPEnsemble.h"
#include "library/LegacyPatchConverter.h"
#include "library/PatchFixture.h"

#include <clocale>
#include <cstdio>
#include <locale>
#include <map>

namespace
{
/** The German locale's name where the tests run. */
#if JUCE_WINDOWS
constexpr const char* german = "German_Germany.1252";
#else
constexpr const char* german = "de_DE.UTF-8";
#endif

/** Switches the whole process, C and C++ alike, into a locale, as a host on
    that desktop does, and back. The C++ library on Windows (MinGW's) knows
    no locale but "C": there the C library alone switches, which is where a
    host's locale reaches printf and strtod. */
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale (const char* name)
        : previousC (std::setlocale (LC_ALL, nullptr)), previousCpp (std::locale())
    {
        try
        {
            std::locale::global (std::locale (name));
            active = true;
        }
        catch (const std::runtime_error&)
        {
           #if JUCE_WINDOWS
            active = std::setlocale (LC_ALL, name) != nullptr;
           #endif
        }
    }

    ~ScopedProcessLocale()
    {
        std::locale::global (previousCpp);
        std::setlocale (LC_ALL, previousC.c_str());
    }

    bool active = false;

private:
    std::string previousC;
    std::locale previousCpp;
};

juce::String printfFixed (double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.1f", value);
    return buffer;
}

int legacyNumberOf (const juce::String& id)
{
    for (int n = 0; n < 1000; ++n)
        if (LegacyPatchConverter::lookUpLegacyNumber (n) == id)
            return n;

    return -1;
}

/** What an instance makes of numbers in one locale. */
struct Observed
{
    std::map<juce::String, float> loaded, saved, restored, imported;
    juce::MemoryBlock chunk;
    juce::StringArray texts;
    std::vector<float> typedBack;
    juce::StringArray ensembleTexts;
};

class LocaleNumbers : public lyrntest::PatchFixture
{
protected:
    Observed observe()
    {
        Observed seen;
        auto a = makeProcessor(); // starts with the factory patch

        for (auto* p : a->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                seen.loaded[ranged->paramID] = plainValue (*a, ranged->paramID);

        // State round trip, with values that need decimals.
        a->getValueTreeState().getParameter ("MasterGain")->setValueNotifyingHost (0.3f);
        a->getValueTreeState().getParameter ("LayerAFilterCutoff")->setValueNotifyingHost (0.123456f);
        a->getStateInformation (seen.chunk);

        for (const auto& entry : seen.loaded)
            seen.saved[entry.first] = plainValue (*a, entry.first);

        auto b = makeProcessor();
        b->setStateInformation (seen.chunk.getData(), (int) seen.chunk.getSize());

        for (const auto& [id, value] : seen.loaded)
            seen.restored[id] = plainValue (*b, id);

        // Legacy import: the converted text, applied.
        const auto number = legacyNumberOf ("MasterGain");
        juce::StringArray lines { juce::String (number) + ":0.25", "C:\\Presets\\Old.dorn" };
        auto patch = b->getPatchManager().getLegacyConverter().convertLegacyData (lines.joinIntoString ("\n").toRawUTF8(),
                                                                                 lines.joinIntoString ("\n").getNumBytesAsUTF8(), false, "Old");
        b->getPatchManager().applyPatch (patch);
        seen.imported["MasterGain"] = plainValue (*b, "MasterGain");

        // Every value text, and what typing it back gives.
        for (auto* p : b->getParameters())
        {
            p->setValue (0.37f);
            const auto text = p->getText (p->getValue(), 64);
            seen.texts.add (text);
            seen.typedBack.push_back (p->getValueForText (text));
        }

        // The second ensemble's own setting texts.
        CDSPEnsemble ensemble;

        for (std::uint32_t index : { 1u, 5u, 6u, 9u })
        {
            ensemble.setParameter (index, 0.3f);
            char text[16];
            ensemble.getParameterText (index, text, sizeof (text));
            seen.ensembleTexts.add (text);
        }

        return seen;
    }
};
} // namespace

TEST_F (LocaleNumbers, PatchesStatePresetsAndValueTextsReadTheSameUnderEveryLocale)
{
    std::map<juce::String, Observed> seen;

    for (auto* name : { "C", german })
    {
        SCOPED_TRACE (name);
        ScopedProcessLocale locale (name);
        ASSERT_TRUE (locale.active) << name << " is not installed: tools/install-deps.sh generates it";

        if (juce::String (name) != "C")
        {
            ASSERT_EQ (printfFixed (0.5), "0,5"); // the process really writes commas now
        }

        seen[name] = observe();
    }

    const auto& c = seen["C"];
    const auto& de = seen[german];

    // The factory patch loads as written: not every value an integer, and the
    // same values under both locales.
    int fractional = 0;

    for (const auto& [id, value] : c.loaded)
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (de.loaded.at (id), value);
        EXPECT_EQ (de.restored.at (id), c.restored.at (id));
        EXPECT_NEAR (c.restored.at (id), c.saved.at (id), 1e-5f * juce::jmax (1.0f, std::abs (c.saved.at (id))));
        fractional += value != std::floor (value) ? 1 : 0;
    }

    EXPECT_GT (fractional, 5);
    EXPECT_EQ (de.chunk, c.chunk) << de.chunk.toString();
    EXPECT_FALSE (de.chunk.toString().contains ("value=\"0,"));
    EXPECT_FLOAT_EQ (de.imported.at ("MasterGain"), 0.25f);
    EXPECT_FLOAT_EQ (c.imported.at ("MasterGain"), 0.25f);

    EXPECT_EQ (de.ensembleTexts, c.ensembleTexts);
    EXPECT_EQ (de.ensembleTexts.joinIntoString (" "), "0.30 30.00 30.00 30.00");

    ASSERT_EQ (de.texts.size(), c.texts.size());

    for (int i = 0; i < c.texts.size(); ++i)
    {
        SCOPED_TRACE (c.texts[i]);
        EXPECT_EQ (de.texts[i], c.texts[i]);
        EXPECT_EQ (de.typedBack[(size_t) i], c.typedBack[(size_t) i]);
    }
}

TEST (NumberText, ReadsAndWritesAsJuceDoesInTheClassicLocale)
{
    // JUCE's text form is what patch files and host state hold: ours must
    // write the very same text for any value.
    juce::Random random (7);
    std::vector<double> values { 0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 0.3f, 1e-5, 1.5e-5, 9.99e-6, 1e6, 999999.5, 123456.789,
                                 -2.5e-7, 3.0e12, 0.123456f, 1.0 / 3.0, 20000.0, 0.001, 1e-300, 1.7e308 };

    for (int i = 0; i < 20000; ++i)
    {
        const auto magnitude = std::pow (10.0, random.nextInt (24) - 12);
        const auto x = (random.nextDouble() - 0.5) * magnitude;
        values.push_back (x);
        values.push_back ((double) (float) x);
    }

    for (const auto x : values)
    {
        const auto juceText = juce::var (x).toString();
        ASSERT_EQ (corvane::formatNumber (x), juceText) << x;

        // Read back to what a parameter holds (JUCE's own reader stops at 18
        // digits and may differ in a double's last bits).
        const auto back = corvane::parseNumber (juceText);
        ASSERT_TRUE (back.has_value()) << juceText;
        ASSERT_EQ ((float) *back, (float) juceText.getDoubleValue()) << juceText;
    }

    struct Case { const char* text; std::optional<double> number; };

    for (const auto& c : { Case { " 0.5 ", 0.5 }, Case { "+2", 2.0 }, Case { "-1e3", -1000.0 }, Case { ".25", 0.25 },
                           Case { "0,5", {} }, Case { "1.0.0", {} }, Case { "", {} }, Case { "+-1", {} }, Case { "0x10", {} },
                           Case { "5 dB", {} }, Case { "+", {} } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (corvane::parseNumber (c.text), c.number);
    }

    EXPECT_EQ (corvane::formatGeneral (1234567.0, 6), "1.23457e+06");
    EXPECT_EQ (corvane::formatFixed (-6.0206, 2), "-6.02");
}

TEST (NumberText, LeadingNumbersReadAsJuceReadsThemAndLongExponentsAreSafe)
{
    // Typed values, host texts and legacy presets: what JUCE's reader gives,
    // for texts it reads without fault.
    for (const auto* text : { "0.5", "  -2.25 dB", "+3", "1e3x", ".5", "5.", "abc", "", "-", "+-1", "--1", "1e", "1e+",
                              "inf", "-inf", "1,5", "0x10", "123456789012345678901234567890", "2.5e-3 ms", "-0" })
    {
        SCOPED_TRACE (text);
        EXPECT_DOUBLE_EQ (corvane::readLeadingNumber (text), juce::String (text).getDoubleValue());
    }

    EXPECT_TRUE (std::isnan (corvane::readLeadingNumber ("nan")));

    // Exponents that overflow JUCE's int accumulator.
    const juce::String nines ("3955555555555555555555");
    struct Case { juce::String text; double number; };

    for (const auto& c : { Case { "1e" + nines, HUGE_VAL }, Case { "-1e" + nines, -HUGE_VAL },
                           Case { "1e-" + nines, 0.0 }, Case { "0e" + nines, 0.0 }, Case { "1e400", HUGE_VAL } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (corvane::readLeadingNumber (c.text), c.number);
    }
}

TEST (NumberText, TreesBecomeXmlWithPointNumbers)
{
    juce::ValueTree tree ("PARAM", { { "id", "MasterGain" }, { "value", 0.25 }, { "steps", 3 }, { "on", true } });
    tree.appendChild (juce::ValueTree ("Layer", { { "path", "Library/Strata/Bass" } }), nullptr);

    ScopedProcessLocale locale (german);
    ASSERT_TRUE (locale.active);
    const auto xml = corvane::treeToXml (tree);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<PARAM id=\"MasterGain\" value=\"0.25\" steps=\"3\" on=\"1\"><Layer path=\"Library/Strata/Bass\"/></PARAM>");
}
