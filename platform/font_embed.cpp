// Build tool: reads PSF1 console fonts (8x8 and 8x16) with a Unicode table and writes a C++
// source holding the glyphs of the 256 CP866 characters, so the programs need no font file at
// run time.
//
//   font_embed FONT8.psf.gz FONT16.psf.gz REPAIR8.psf.gz OUTPUT.cpp
//
// REPAIR8 is an 8x8 font of the same family that draws right the few letters FONT8 gets wrong.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

struct PsfFont {
    int height = 0;
    int glyph_count = 0;
    std::vector<uint8_t> glyphs;       // height bytes a glyph
    std::map<char32_t, int> glyph_of;  // the first glyph listed for a character
};

constexpr uint8_t psf1_magic[2] = {0x36, 0x04};
constexpr uint8_t psf1_512_glyphs = 0x01;
constexpr uint8_t psf1_has_table = 0x02;
constexpr uint8_t psf1_has_sequences = 0x04;
constexpr uint16_t table_separator = 0xFFFF;
constexpr uint16_t sequence_start = 0xFFFE;

bool read_gzip(const char* path, std::vector<uint8_t>& data) {
    gzFile file = gzopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[8192];
    int count = 0;
    while ((count = gzread(file, buffer, sizeof buffer)) > 0)
        data.insert(data.end(), buffer, buffer + count);
    bool ok = count == 0;
    gzclose(file);
    return ok;
}

// Each glyph's entry in the table is a list of 16-bit characters, then optional sequences
// (combining forms, skipped here), ended by 0xFFFF.
void read_unicode_table(const std::vector<uint8_t>& data, size_t offset, PsfFont& font) {
    int glyph = 0;
    bool in_sequence = false;
    for (size_t i = offset; i + 1 < data.size() && glyph < font.glyph_count; i += 2) {
        uint16_t value = data[i] | data[i + 1] << 8;
        if (value == table_separator) {
            ++glyph;
            in_sequence = false;
        } else if (value == sequence_start) {
            in_sequence = true;
        } else if (!in_sequence) {
            font.glyph_of.emplace(value, glyph);
        }
    }
}

bool load_psf1(const char* path, int expected_height, PsfFont& font) {
    std::vector<uint8_t> data;
    if (!read_gzip(path, data) || data.size() < 4 || data[0] != psf1_magic[0] ||
        data[1] != psf1_magic[1]) {
        std::fprintf(stderr, "font_embed: %s is not a PSF1 font\n", path);
        return false;
    }
    uint8_t mode = data[2];
    font.height = data[3];
    font.glyph_count = mode & psf1_512_glyphs ? 512 : 256;
    size_t table_offset = 4 + static_cast<size_t>(font.glyph_count) * font.height;
    if (font.height != expected_height || data.size() < table_offset ||
        !(mode & (psf1_has_table | psf1_has_sequences))) {
        std::fprintf(stderr, "font_embed: %s is not an 8x%d font with a Unicode table\n", path,
                     expected_height);
        return false;
    }
    font.glyphs.assign(data.begin() + 4, data.begin() + table_offset);
    read_unicode_table(data, table_offset, font);
    return true;
}

// Characters the console fonts lack, with a look-alike they have.
char32_t look_alike(char32_t c) {
    switch (c) {
        case U'\u25BA':
            return U'\u25B6';  // black right-pointing pointer: triangle
        case U'\u25C4':
            return U'\u25C0';  // black left-pointing pointer: triangle
        default:
            return 0;
    }
}

const uint8_t* find_glyph(const PsfFont& font, char32_t c) {
    auto found = font.glyph_of.find(c);
    if (found == font.glyph_of.end() && look_alike(c) != 0)
        found = font.glyph_of.find(look_alike(c));
    if (found == font.glyph_of.end()) return nullptr;
    return font.glyphs.data() + static_cast<size_t>(found->second) * font.height;
}

// The 8x8 console fonts label box-drawing bitmaps in their Greek-letter slots as Gamma, Phi and
// Pi, and the Cyrillic capitals Ghe, Ef and Pe share those slots.
bool mislabelled_in_8x8(char32_t c) { return c == U'\u0413' || c == U'\u0424' || c == U'\u041F'; }

struct GlyphSources {
    const PsfFont& font;
    const PsfFont* half_font = nullptr;    // a font of half the height, for what font lacks
    const PsfFont* repair_font = nullptr;  // for the letters font draws wrong
};

// The glyph rows of one CP866 byte: its character or a look-alike; else, when the font of half
// the height has it (the 8x16 font lacks many of the PC's symbols the 8x8 one has), that glyph
// with every row doubled; else a blank.
std::vector<uint8_t> glyph_for(const GlyphSources& sources, uint8_t byte) {
    const PsfFont& font = sources.font;
    const PsfFont* half_font = sources.half_font;
    std::vector<uint8_t> rows(font.height, 0);
    char32_t c = cp866_to_unicode(byte);
    if (c == 0) return rows;  // NUL shows as a blank
    const uint8_t* repaired = nullptr;
    if (sources.repair_font && mislabelled_in_8x8(c))
        repaired = find_glyph(*sources.repair_font, c);
    if (repaired) {
        rows.assign(repaired, repaired + font.height);
    } else if (const uint8_t* glyph = find_glyph(font, c)) {
        rows.assign(glyph, glyph + font.height);
    } else if (const uint8_t* small = half_font ? find_glyph(*half_font, c) : nullptr) {
        for (int row = 0; row < font.height; ++row) rows[row] = small[row / 2];
    } else {
        std::fprintf(stderr, "font_embed: no glyph for U+%04X (byte 0x%02X), left blank\n",
                     static_cast<unsigned>(c), byte);
    }
    return rows;
}

void write_table(std::ofstream& out, const char* name, const GlyphSources& sources) {
    out << "extern const uint8_t " << name << "[" << 256 * sources.font.height << "] = {\n";
    for (int byte = 0; byte < 256; ++byte) {
        out << "   ";
        for (uint8_t row : glyph_for(sources, static_cast<uint8_t>(byte)))
            out << ' ' << static_cast<int>(row) << ',';
        out << "  // " << byte << "\n";
    }
    out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: font_embed FONT8.psf.gz FONT16.psf.gz REPAIR8.psf.gz OUTPUT.cpp\n");
        return 2;
    }
    PsfFont font8, font16, repair8;
    if (!load_psf1(argv[1], 8, font8) || !load_psf1(argv[2], 16, font16) ||
        !load_psf1(argv[3], 8, repair8))
        return 1;
    std::ofstream out(argv[4]);
    out << "// Generated by font_embed from " << argv[1] << ", " << argv[2] << " and " << argv[3]
        << ".\n#include <cstdint>\n\n";
    write_table(out, "vga_glyphs_8x8", {font8, nullptr, &repair8});
    write_table(out, "vga_glyphs_8x16", {font16, &font8, nullptr});
    out.close();
    if (!out) {
        std::fprintf(stderr, "font_embed: cannot write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
