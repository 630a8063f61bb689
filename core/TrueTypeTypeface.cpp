/*
 * Builds a JUCE typeface from TrueType font bytes held in memory. FontFile finds the tables
 * through Bytes spans, whose failed flag lets each parser read freely and check once. open
 * validates the required tables and reads the vertical metrics, and must succeed before any other
 * call. create then takes the family and style names and walks the Unicode character map in
 * character order. For each mapped glyph it loads the simple or composite points into an Outline,
 * which pathOf turns into a path scaled to one unit of ascender-minus-descender height. Glyphs
 * that fail to load are left out, and a font with none left gives null.
 */
#include "core/TrueTypeTypeface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane
{
namespace
{
// Bounds on what a font may ask of the reader: damaged data may claim huge
// counts or nest composite glyphs without end.
constexpr int maxCompositeDepth = 8;
// Counts the points of one glyph's whole outline, composite components included, as they are
// appended.
constexpr size_t maxGlyphPoints = 0x10000;
// Reaching this many entries ends the character map walk with what was found so far.
constexpr size_t maxCharacters = 0x10000;
constexpr size_t maxMappingSteps = 0x40000; // over every range of a character map

/** Big-endian reads within a span of bytes; a read outside it gives 0 and
    marks the span failed, so a parser can read on and check once. */
struct Bytes
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Mutable so that const reads can record a miss; it stays set until a caller clears it, as
    // unicodeSubtable and firstName do between records.
    mutable bool failed = false;

    // Compares count with what is left after offset rather than adding the two, so no sum can
    // wrap: with size 10, offset 8 and count 4, the read asks 4 of the 2 bytes left and fails.
    bool has (size_t offset, size_t count) const { return offset <= size && count <= size - offset; }

    Bytes slice (size_t offset, size_t count) const
    {
        if (! has (offset, count))
        {
            failed = true;
            return {};
        }

        return { data + offset, count };
    }

    uint32_t read (size_t offset, size_t count) const
    {
        if (! has (offset, count))
        {
            failed = true;
            return 0;
        }

        uint32_t v = 0;

        for (size_t i = 0; i < count; ++i)
            v = (v << 8) | data[offset + i];

        return v;
    }

    uint8_t u8 (size_t offset) const { return (uint8_t) read (offset, 1); }
    int8_t i8 (size_t offset) const { return (int8_t) u8 (offset); }
    uint16_t u16 (size_t offset) const { return (uint16_t) read (offset, 2); }
    // Reinterprets the 16 bits as two's complement: 0xFFFE reads as -2.
    int16_t i16 (size_t offset) const { return (int16_t) u16 (offset); }
    uint32_t u32 (size_t offset) const { return read (offset, 4); }
};

/** A glyph's points in font units, as the glyph table stores them. */
struct Outline
{
    // Parallel vectors with one entry per point; the components of a composite glyph are appended
    // one after another.
    std::vector<int32_t> x, y;
    std::vector<bool> onCurve;
    std::vector<size_t> contourEnds; // index of each contour's last point

    size_t numPoints() const { return x.size(); }
};

// FreeType's 16.16 multiplication, rounding half away from zero, so that
// transformed components land on the units FreeType gives them.
int32_t mulFix (int64_t a, int64_t b)
{
    // With b = 0x8000 (one half), a = 3 gives 98304 + 32768 = 131072, shifted to 2. a = -3 gives
    // -98304 + 32767 = -65537, shifted to -2.
    const auto ab = a * b;
    return (int32_t) ((ab + 0x8000 - (ab < 0 ? 1 : 0)) >> 16);
}

// Reads one TrueType font held in memory. Its spans point into the caller's bytes, which must
// outlive it.
class FontFile
{
public:
    bool open (const void* data, size_t size)
    {
        file = { static_cast<const uint8_t*> (data), size };
        const auto version = file.u32 (0);

        // TrueType outlines only; PostScript outlines ("OTTO") and collections are not read.
        if (version != 0x00010000 && version != 0x74727565 /* "true" */)
            return false;

        // Table directory: numTables at offset 4, then 16-byte records from offset 12, each
        // holding tag, checksum, offset and length; record 2 starts at 44.
        const auto numTables = file.u16 (4);

        for (size_t i = 0; i < numTables; ++i)
        {
            const auto record = 12 + 16 * i;
            const auto tag = file.u32 (record);
            // A table lying outside the data marks file failed, which rejects the whole font
            // below; a later record with the same tag replaces an earlier one.
            const auto table = file.slice (file.u32 (record + 8), file.u32 (record + 12));

            switch (tag)
            {
                case 0x68656164: head = table; break; // head
                case 0x68686561: hhea = table; break; // hhea
                case 0x686d7478: hmtx = table; break; // hmtx
                case 0x6d617870: maxp = table; break; // maxp
                case 0x636d6170: cmap = table; break; // cmap
                case 0x6c6f6361: loca = table; break; // loca
                case 0x676c7966: glyf = table; break; // glyf
                case 0x6e616d65: name = table; break; // name
                case 0x4f532f32: os2 = table; break;  // OS/2
                default: break;
            }
        }

        // name and OS/2 are optional: when absent, their reads fail quietly and yield no names and
        // no fallback metrics.
        if (file.failed || head.size == 0 || hhea.size == 0 || hmtx.size == 0 || maxp.size == 0 || cmap.size == 0
            || loca.size == 0 || glyf.size == 0)
            return false;

        // The index format at head offset 50: zero means 16-bit loca entries, anything else 32-bit
        // ones.
        longOffsets = head.i16 (50) != 0;
        numGlyphs = maxp.u16 (4);
        numHMetrics = hhea.u16 (34);
        readVerticalMetrics();

        // hmtx must hold numHMetrics 4-byte entries and loca numGlyphs + 1 offsets, so reads for
        // any valid glyph stay inside; 3 glyphs with short offsets need 8 loca bytes. The height
        // must be positive because create divides by it.
        return ! head.failed && ! maxp.failed && ! hhea.failed && numGlyphs > 0 && numHMetrics > 0
               && hmtx.has (0, (size_t) numHMetrics * 4) && loca.has (0, ((size_t) numGlyphs + 1) * (longOffsets ? 4 : 2))
               && ascender - descender > 0;
    }

    int getAscender() const { return ascender; }
    int getDescender() const { return descender; }

    /** The family and style as FreeType names them: the typographic names
        when the font has them, else the plain ones. */
    juce::String getFamily() const { return firstName ({ 16, 1 }); }
    juce::String getStyle() const { return firstName ({ 17, 2 }); }

    /** Every character the Unicode character map maps to an existing glyph, in order. */
    std::vector<std::pair<juce::juce_wchar, int>> characterMap() const
    {
        std::vector<std::pair<juce::juce_wchar, int>> map;
        const auto subtable = unicodeSubtable();

        // With no Unicode subtable the map is empty, and create then returns null.
        if (subtable.size == 0)
            return map;

        // Ranges may overlap or run far past the glyphs in damaged data: the
        // steps over all of them are bounded.
        size_t steps = 0;
        // Glyph 0 is the missing glyph, glyphs past the count don't exist and 0xFFFF is never a
        // character, so all three are skipped, though each still counts a step. False ends the
        // whole walk.
        auto add = [&map, &steps, this] (uint32_t c, uint32_t glyph)
        {
            if (glyph > 0 && glyph < (uint32_t) numGlyphs && c != 0xffff)
                map.emplace_back ((juce::juce_wchar) c, (int) glyph);

            return ++steps < maxMappingSteps && map.size() < maxCharacters;
        };

        // unicodeSubtable yields only format 4 or format 12, so the else branch reads format 12.
        if (subtable.u16 (0) == 4)
        {
            // segCountX2 at offset 6 halves to the segment count. The end codes start at 14, then
            // come a 2-byte pad, the start codes, the deltas and the range offsets, each 2 *
            // segments bytes long. With 2 segments: ends at 14, starts at 20, deltas at 24, range
            // offsets at 28.
            const size_t segments = subtable.u16 (6) / 2;
            const size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                         rangeOffsets = deltas + 2 * segments;

            for (size_t s = 0; s < segments && ! subtable.failed; ++s)
            {
                const uint32_t start = subtable.u16 (starts + 2 * s), end = subtable.u16 (ends + 2 * s);
                const auto delta = subtable.u16 (deltas + 2 * s);
                const auto rangeOffset = subtable.u16 (rangeOffsets + 2 * s);

                // c is 32-bit and end at most 0xFFFF, so a segment ending at 0xFFFF stops instead
                // of wrapping; a start above its end gives no characters.
                for (uint32_t c = start; c <= end; ++c)
                {
                    uint32_t glyph = 0;

                    if (rangeOffset == 0)
                    {
                        // The delta adds modulo 65536: c 0x41 with delta 0xFFE2 gives glyph 0x23.
                        glyph = (c + delta) & 0xffff;
                    }
                    else
                    {
                        // The range offset counts from its own entry. With range offsets at 28,
                        // segment 1's entry sits at 30; an offset of 4 with c three past start
                        // reads at 30 + 4 + 6 = 40.
                        const auto at = rangeOffsets + 2 * s + rangeOffset + 2 * (c - start);

                        // Checked before reading, so an index outside ends only this segment and
                        // leaves the span unfailed for the next.
                        if (! subtable.has (at, 2))
                            break;

                        // A zero entry stays the missing glyph; the delta applies only to nonzero
                        // entries.
                        if (const auto g = subtable.u16 (at))
                            glyph = (uint32_t) (g + delta) & 0xffff;
                    }

                    if (! add (c, glyph))
                        return sorted (map);
                }
            }
        }
        else
        {
            // Format 12 has a 32-bit group count at 12, then 12-byte groups from 16: start
            // character, end character and start glyph. The walk stops at the first group outside
            // the data.
            const auto groups = subtable.u32 (12);

            for (size_t i = 0; i < groups && subtable.has (16 + 12 * i, 12); ++i)
            {
                // Capping the end at the last code point keeps c <= end from looping for ever when
                // the end is 0xFFFFFFFF.
                const auto start = subtable.u32 (16 + 12 * i), end = std::min<uint32_t> (subtable.u32 (20 + 12 * i), 0x10ffff);
                const auto glyph = subtable.u32 (24 + 12 * i);

                for (uint32_t c = start; c <= end; ++c)
                    if (! add (c, glyph + (c - start)))
                        return sorted (map);
            }
        }

        return sorted (map);
    }

    /** Appends the glyph's contours to the outline; its advance goes to
        `advance`. False when the glyph's data is damaged. */
    bool appendGlyph (int glyph, Outline& out, int& advance, int depth = 0) const
    {
        // The depth bound stops a composite that names itself or an ancestor: loading fails once
        // nesting goes past 8 levels.
        if (glyph < 0 || glyph >= numGlyphs || depth > maxCompositeDepth)
            return false;

        // Glyphs past the last full metric share its advance: with numHMetrics 3, glyph 7 reads
        // the entry at offset 8. The advance is set even when the glyph later fails.
        advance = hmtx.u16 (4 * (size_t) std::min (glyph, numHMetrics - 1));
        const auto start = locaOffset (glyph), end = locaOffset (glyph + 1);

        // Rejects reversed offsets and glyph data running past the glyf table.
        if (end < start || ! glyf.has (start, end - start))
            return false;

        if (end == start)
            return true; // no contours: a space

        const auto g = glyf.slice (start, end - start);
        const auto contours = g.i16 (0);
        return contours >= 0 ? appendSimple (g, (size_t) contours, out) : appendComposite (g, out, advance, depth);
    }

private:
    Bytes file, head, hhea, hmtx, maxp, cmap, loca, glyf, name, os2;
    bool longOffsets = false;
    int numGlyphs = 0, numHMetrics = 0, ascender = 0, descender = 0;

    // FreeType's ascender and descender: the horizontal header's, else the
    // OS/2 table's typographic ones, else its Windows ones.
    void readVerticalMetrics()
    {
        ascender = hhea.i16 (4);
        descender = hhea.i16 (6);

        // The OS/2 fallbacks apply only when both horizontal header values are zero and the table
        // reaches the Windows metrics, which end at byte 78.
        if ((ascender != 0 || descender != 0) || ! os2.has (0, 78))
            return;

        ascender = os2.i16 (68);
        descender = os2.i16 (70);

        if (ascender == 0 && descender == 0)
        {
            // The Windows descent is stored positive below the baseline, hence the negation.
            ascender = os2.u16 (74);
            descender = -(int) os2.u16 (76);
        }
    }

    // In character order, the first mapping of a character kept.
    static std::vector<std::pair<juce::juce_wchar, int>> sorted (std::vector<std::pair<juce::juce_wchar, int>> map)
    {
        // The stable sort keeps a character found twice in the order it was found, so unique keeps
        // the first mapping: overlapping segments mapping 'A' to 5 and then to 9 keep 5.
        std::stable_sort (map.begin(), map.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        map.erase (std::unique (map.begin(), map.end(), [] (const auto& a, const auto& b) { return a.first == b.first; }), map.end());
        return map;
    }

    size_t locaOffset (int glyph) const
    {
        // Short entries store half the byte offset: a stored 10 means byte 20.
        return longOffsets ? (size_t) loca.u32 (4 * (size_t) glyph) : 2 * (size_t) loca.u16 (2 * (size_t) glyph);
    }

    // A Unicode subtable: a full-range one (format 12) first, as FreeType
    // prefers it, else a format 4 one.
    Bytes unicodeSubtable() const
    {
        // Encoding records are 8 bytes from offset 4: platform, encoding and a 32-bit subtable
        // offset.
        const auto count = cmap.u16 (2);
        Bytes basic;

        for (size_t i = 0; i < count; ++i)
        {
            // Cleared for each record, so a damaged subtable does not reject the ones after it.
            cmap.failed = false;
            const auto platform = cmap.u16 (4 + 8 * i), encoding = cmap.u16 (6 + 8 * i);
            const auto offset = (size_t) cmap.u32 (8 + 8 * i);

            if (cmap.failed)
                break;

            const auto format = cmap.u16 (offset);
            // Platform 0 in any encoding, or platform 3 with encoding 1 or 10, counts as Unicode.
            const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));

            if (! unicode || cmap.failed)
                continue;

            // The first usable format 12 subtable is returned at once; of the format 4 ones, only
            // the first usable one is kept, as the fallback.
            if (format == 12)
            {
                // Format 12 keeps a 32-bit length at offset 4 and needs its 16-byte header for the
                // group count. Format 4 keeps a 16-bit length at offset 2 and needs 14 bytes to
                // reach its end codes.
                const auto sub = cmap.slice (offset, cmap.u32 (offset + 4));

                if (! cmap.failed && sub.has (0, 16))
                    return sub;
            }
            else if (format == 4 && basic.size == 0)
            {
                basic = cmap.slice (offset, cmap.u16 (offset + 2));

                if (cmap.failed || ! basic.has (0, 14))
                    basic = {};
            }
        }

        cmap.failed = false;
        return basic;
    }

    // For each ID in turn, it looks first for a Windows record (platform 3, encoding 1, language
    // 0x409) and then for a Mac Roman English one. The result is empty when nothing matches.
    juce::String firstName (std::initializer_list<int> ids) const
    {
        // Record count at 2 and string storage offset at 4; 12-byte records follow from 6, holding
        // platform, encoding, language, name ID, length and offset.
        const auto count = name.u16 (2);
        const size_t strings = name.u16 (4);

        for (const auto id : ids)
        {
            for (const auto windows : { true, false })
            {
                for (size_t i = 0; i < count; ++i)
                {
                    const auto r = 6 + 12 * i;
                    const auto platform = name.u16 (r), encoding = name.u16 (r + 2), language = name.u16 (r + 4);

                    if (name.failed || name.u16 (r + 6) != id)
                        continue;

                    const auto text = name.slice (strings + name.u16 (r + 10), name.u16 (r + 8));

                    // A record whose text lies outside the table is skipped, and the flag is
                    // cleared so the records after it still read.
                    if (name.failed)
                    {
                        name.failed = false;
                        continue;
                    }

                    if (windows && platform == 3 && encoding == 1 && language == 0x409)
                    {
                        juce::String s;

                        // Each big-endian 16-bit unit becomes one character; an odd trailing byte
                        // is dropped.
                        for (size_t k = 0; k + 1 < text.size; k += 2)
                            s += juce::String::charToString ((juce::juce_wchar) text.u16 (k));

                        return s;
                    }

                    if (! windows && platform == 1 && encoding == 0 && language == 0)
                    {
                        juce::String s; // Mac Roman: its ASCII part

                        for (size_t k = 0; k < text.size; ++k)
                            s += juce::String::charToString (text.data[k] < 0x80 ? (juce::juce_wchar) text.data[k] : '?');

                        return s;
                    }
                }
            }
        }

        return {};
    }

    bool appendSimple (const Bytes& g, size_t contours, Outline& out) const
    {
        // Contour ends are stored as absolute indices, past any points that earlier components
        // already put in the outline.
        const auto base = out.numPoints();
        size_t points = 0;

        for (size_t c = 0; c < contours; ++c)
        {
            const size_t last = g.u16 (10 + 2 * c);

            // Each end must come after the one before: ends 3 and then 3 would leave the second
            // contour empty and fail. A false return may leave partial data in the outline, which
            // create then discards.
            if (c > 0 && last < points)
                return false; // contours must end in order, none empty

            points = last + 1;
            out.contourEnds.push_back (base + last);
        }

        // The point limit covers the whole outline, so composites are bounded as well.
        if (g.failed || base + points > maxGlyphPoints)
            return false;

        // The instructions follow the ends, with their length first, and are skipped: with 2
        // contours the length sits at 14 and the flags start at 16 plus that length.
        auto at = 12 + 2 * contours + g.u16 (10 + 2 * contours);
        std::vector<uint8_t> flags;
        flags.reserve (points);

        // Flag bit 0x08 repeats a flag as many more times as the next byte says, clipped to the
        // point count; a read outside stops the loop and fails the glyph.
        while (flags.size() < points && ! g.failed)
        {
            const auto flag = g.u8 (at++);
            auto repeats = (flag & 0x08) != 0 ? (size_t) g.u8 (at++) + 1 : 1;

            while (repeats-- > 0 && flags.size() < points)
                flags.push_back (flag);
        }

        // Each coordinate is a delta from the one before. With the short bit set, the delta is one
        // byte, positive when the other bit is set; without the short bit, that other bit means no
        // change, and its absence means a signed 16-bit delta. Flag 0x12 with byte 5 adds 5, flag
        // 0x02 with byte 5 subtracts 5, and 0x10 keeps the value.
        auto readCoordinates = [&] (std::vector<int32_t>& into, uint8_t shortBit, uint8_t sameOrPositiveBit)
        {
            int32_t v = 0;

            for (const auto flag : flags)
            {
                if ((flag & shortBit) != 0)
                {
                    const auto d = (int32_t) g.u8 (at++);
                    v += (flag & sameOrPositiveBit) != 0 ? d : -d;
                }
                else if ((flag & sameOrPositiveBit) == 0)
                {
                    v += g.i16 (at);
                    at += 2;
                }

                into.push_back (v);
            }
        };

        // All x deltas come before all y deltas and share one read position, so x must be read
        // first.
        readCoordinates (out.x, 0x02, 0x10);
        readCoordinates (out.y, 0x04, 0x20);

        for (const auto flag : flags)
            out.onCurve.push_back ((flag & 0x01) != 0);

        return ! g.failed;
    }

    bool appendComposite (const Bytes& g, Outline& out, int& advance, int depth) const
    {
        const auto firstPoint = out.numPoints();
        // Components follow the 10-byte glyph header, each starting with 16-bit flags and the
        // child glyph index.
        size_t at = 10;
        uint16_t flags = 0;

        do
        {
            flags = g.u16 (at);
            const int child = g.u16 (at + 2);
            at += 4;
            // Bit 0x0001 makes both arguments 16-bit instead of 8-bit; bit 0x0002 makes them
            // signed offsets, else they are unsigned point indices.
            const bool words = (flags & 0x0001) != 0, xyValues = (flags & 0x0002) != 0;
            int32_t arg1, arg2;

            if (words)
            {
                arg1 = xyValues ? g.i16 (at) : g.u16 (at);
                arg2 = xyValues ? g.i16 (at + 2) : g.u16 (at + 2);
                at += 4;
            }
            else
            {
                arg1 = xyValues ? g.i8 (at) : g.u8 (at);
                arg2 = xyValues ? g.i8 (at + 1) : g.u8 (at + 1);
                at += 2;
            }

            // 16.16, from the file's 2.14.
            int64_t xx = 0x10000, yx = 0, xy = 0, yy = 0x10000;
            // Bits 0x0008, 0x0040 and 0x0080 give one scale, separate x and y scales, or a full
            // 2x2 matrix; only one is read, in that order of precedence.
            const bool transformed = (flags & (0x0008 | 0x0040 | 0x0080)) != 0;

            if ((flags & 0x0008) != 0)
            {
                // Multiplying by 4 turns 2.14 into 16.16: 0x4000 (1.0) becomes 0x10000, and 0x2000
                // (0.5) becomes 0x8000.
                xx = yy = g.i16 (at) * 4;
                at += 2;
            }
            else if ((flags & 0x0040) != 0)
            {
                xx = g.i16 (at) * 4;
                yy = g.i16 (at + 2) * 4;
                at += 4;
            }
            else if ((flags & 0x0080) != 0)
            {
                xx = g.i16 (at) * 4;
                yx = g.i16 (at + 2) * 4;
                xy = g.i16 (at + 4) * 4;
                yy = g.i16 (at + 6) * 4;
                at += 8;
            }

            if (g.failed)
                return false;

            const auto childStart = out.numPoints();
            int childAdvance = 0;

            // The child loads one level deeper, appended after the points already here, and the
            // limit covers everything loaded so far.
            if (! appendGlyph (child, out, childAdvance, depth + 1) || out.numPoints() > maxGlyphPoints)
                return false;

            if ((flags & 0x0200) != 0) // the composite takes this component's metrics
                advance = childAdvance;

            const auto childEnd = out.numPoints();

            // The child's points become x·xx + y·xy and x·yx + y·yy in rounded 16.16: a uniform
            // 0x8000 scale turns (100, -3) into (50, -2).
            if (transformed)
            {
                for (auto p = childStart; p < childEnd; ++p)
                {
                    const auto x = out.x[p], y = out.y[p];
                    out.x[p] = mulFix (x, xx) + mulFix (y, xy);
                    out.y[p] = mulFix (x, yx) + mulFix (y, yy);
                }
            }

            int32_t dx = 0, dy = 0;

            if (xyValues)
            {
                dx = arg1;
                dy = arg2;

                // The offset is scaled only when bit 0x0800 is set and 0x1000 is clear. dx is
                // scaled by the length of (xx, xy) and dy by that of (yy, yx): a uniform 0x8000
                // scale turns dx 40 into 20.
                if (transformed && (flags & 0x0800) != 0 && (flags & 0x1000) == 0)
                {
                    dx = mulFix (dx, (int64_t) std::lround (std::hypot ((double) xx, (double) xy)));
                    dy = mulFix (dy, (int64_t) std::lround (std::hypot ((double) yy, (double) yx)));
                }
            }
            else
            {
                // Point matching: the component's point arg2 lands on the
                // composite's point arg1 among those loaded before it.
                const auto parentPoint = firstPoint + (size_t) arg1, childPoint = childStart + (size_t) arg2;

                // The composite's point must be one loaded before this component, and the child's
                // point one of its own; either out of range fails the glyph.
                if (parentPoint >= childStart || childPoint >= childEnd)
                    return false;

                dx = out.x[parentPoint] - out.x[childPoint];
                dy = out.y[parentPoint] - out.y[childPoint];
            }

            // The offset is applied after the transform; the loop continues while bit 0x0020 says
            // more components follow.
            for (auto p = childStart; p < childEnd; ++p)
            {
                out.x[p] += dx;
                out.y[p] += dy;
            }
        } while ((flags & 0x0020) != 0);

        return true;
    }
};

// The glyph's path as JUCE's FreeType typeface makes it from the same points,
// element for element, so that the face draws exactly as it did there.
juce::Path pathOf (const Outline& outline, float scaleX)
{
    // Font y runs upward and the path's y downward, hence the negated scale.
    const auto scaleY = -scaleX;
    juce::Path path;
    size_t startPoint = 0;

    for (const auto endPoint : outline.contourEnds)
    {
        auto pointX = [&] (size_t p) { return scaleX * (float) outline.x[p]; };
        auto pointY = [&] (size_t p) { return scaleY * (float) outline.y[p]; };

        for (auto p = startPoint; p <= endPoint; ++p)
        {
            const auto x = pointX (p), y = pointY (p);

            // An off-curve first point starts the path at the last point, or at the midpoint of
            // the last and the first when both are off-curve.
            if (p == startPoint)
            {
                if (! outline.onCurve[p])
                {
                    auto x2 = pointX (endPoint), y2 = pointY (endPoint);

                    if (! outline.onCurve[endPoint])
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }

                    path.startNewSubPath (x2, y2);
                }
                else
                {
                    path.startNewSubPath (x, y);
                }
            }

            if (outline.onCurve[p])
            {
                if (p != startPoint)
                    path.lineTo (x, y);
            }
            else
            {
                // An off-curve point is a control point, and at the contour's end it curves back
                // to the start. Two off-curve points in a row imply an on-curve point at their
                // midpoint. An on-curve next point ends the curve and is skipped: on A, off B, off
                // C, on D gives a curve to the midpoint of B and C, then one to D.
                const auto next = p == endPoint ? startPoint : p + 1;
                auto x2 = pointX (next), y2 = pointY (next);

                if (! outline.onCurve[next])
                {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                {
                    ++p;
                }

                path.quadraticTo (x, y, x2, y2);
            }
        }

        path.closeSubPath();
        // Contour ends are absolute indices, so the next contour starts just past this one.
        startPoint = endPoint + 1;
    }

    return path;
}
} // namespace

juce::Typeface::Ptr TrueTypeTypeface::create (const void* data, size_t size)
{
    FontFile font;

    if (data == nullptr || ! font.open (data, size))
        return nullptr;

    // open ensured a positive height. An ascender of 800 and a descender of -200 give height 1000,
    // scale 0.001 and an ascent of 0.8, and an advance of 500 becomes 0.5.
    const auto height = (float) (font.getAscender() - font.getDescender());
    const auto scale = 1.0f / height;
    juce::ReferenceCountedObjectPtr<TrueTypeTypeface> face (new TrueTypeTypeface());
    face->setCharacteristics (font.getFamily(), font.getStyle(), (float) font.getAscender() / height, L' ');

    for (const auto& [character, glyph] : font.characterMap())
    {
        Outline outline;
        int advance = 0;

        // A glyph that fails to load is left out, so its character gets no glyph in the face.
        if (font.appendGlyph (glyph, outline, advance))
        {
            face->addGlyph (character, pathOf (outline, scale), (float) advance * scale);
            face->characters.add (character);
        }
    }

    if (face->characters.isEmpty())
        return nullptr;

    // The returned Ptr takes its own reference before face drops its one, so the typeface survives
    // the return.
    return face.get();
}
} // namespace corvane
