// Enough of a kitty graphics terminal to see the image the terminal host's frames leave: the
// graphics commands with their chunks joined, base64 and zlib undone, and the one image they
// send whole, write over in place and delete. Every chunk is checked as it is read: at most
// 4096 bytes of base64, each but the last exactly that.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct KittyCommand {
    std::map<std::string, std::string> keys;  // those of its first chunk
    std::vector<std::string> more_keys;       // the keys of each further chunk, as sent
    std::vector<uint8_t> data;                // the payload, base64 and zlib undone
    std::string cursor;                       // the last cursor move before it, "row;column"
    int key(const std::string& name) const {
        auto found = keys.find(name);
        return found == keys.end() ? -1 : std::stoi(found->second);
    }
    std::string text(const std::string& name) const {
        auto found = keys.find(name);
        return found == keys.end() ? "" : found->second;
    }
};

class KittyCanvas {
public:
    // The commands in bytes, each applied to the image; a fault in a chunk is kept in fault.
    std::vector<KittyCommand> feed(const std::string& bytes) {
        std::vector<KittyCommand> commands;
        KittyCommand current;
        bool open = false;
        for (size_t i = bytes.find('\x1b'); i != std::string::npos && i + 1 < bytes.size();
             i = bytes.find('\x1b', i + 1)) {
            if (bytes[i + 1] == '[') {
                size_t end = bytes.find_first_not_of("0123456789;?", i + 2);
                if (end != std::string::npos && bytes[end] == 'H')
                    cursor = bytes.substr(i + 2, end - i - 2);
                continue;
            }
            if (bytes.compare(i, 3, "\x1b_G") != 0) continue;
            size_t end = bytes.find("\x1b\\", i);
            size_t semicolon = bytes.find(';', i);
            std::string keys = bytes.substr(i + 3, std::min(semicolon, end) - i - 3);
            std::string payload =
                semicolon < end ? bytes.substr(semicolon + 1, end - semicolon - 1) : "";
            if (!open) {
                current = KittyCommand{parse(keys), {}, {}, cursor};
            } else {
                current.more_keys.push_back(keys);
            }
            if (payload.size() > 4096)
                fault += "a chunk of " + std::to_string(payload.size()) + "; ";
            bool more = keys.ends_with("m=1");
            if (more && payload.size() != 4096) fault += "a short chunk before the last; ";
            base64 += payload;
            open = more;
            i = end;
            if (open) continue;
            current.data = inflate_pixels(decode_base64(base64), current);
            base64.clear();
            apply(current);
            commands.push_back(std::move(current));
        }
        return commands;
    }
    const std::vector<uint8_t>& pixels() const { return rgb; }  // three bytes a pixel
    int width = 0, height = 0;
    std::string fault;

private:
    static std::map<std::string, std::string> parse(const std::string& keys) {
        std::map<std::string, std::string> parsed;
        for (size_t at = 0; at < keys.size();) {
            size_t comma = keys.find(',', at), equals = keys.find('=', at);
            if (comma == std::string::npos) comma = keys.size();
            parsed[keys.substr(at, equals - at)] = keys.substr(equals + 1, comma - equals - 1);
            at = comma + 1;
        }
        return parsed;
    }
    static std::vector<uint8_t> decode_base64(const std::string& text) {
        auto value = [](char c) -> int {
            if (c >= 'A' && c <= 'Z') return c - 'A';
            if (c >= 'a' && c <= 'z') return c - 'a' + 26;
            if (c >= '0' && c <= '9') return c - '0' + 52;
            return c == '+' ? 62 : c == '/' ? 63 : -1;
        };
        std::vector<uint8_t> bytes;
        uint32_t bits = 0;
        int count = 0;
        for (char c : text) {
            if (value(c) < 0) break;
            bits = bits << 6 | static_cast<uint32_t>(value(c));
            if ((count += 6) >= 8) bytes.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
        }
        return bytes;
    }
    // The RGB of the command's s x v pixels; a byte more of room tells a longer payload.
    static std::vector<uint8_t> inflate_pixels(const std::vector<uint8_t>& compressed,
                                               const KittyCommand& command) {
        std::vector<uint8_t> out(std::max(0, command.key("s") * command.key("v") * 3) + 1);
        uLongf size = out.size();
        if (compressed.empty() ||
            uncompress(out.data(), &size, compressed.data(), compressed.size()) != Z_OK)
            size = 0;
        out.resize(size);
        return out;
    }
    void apply(const KittyCommand& command) {
        std::string action = command.text("a");
        if (action == "d") {
            width = height = 0;
            rgb.clear();
            return;
        }
        int w = command.key("s"), h = command.key("v");
        if (command.data.size() != static_cast<size_t>(w) * h * 3) {
            fault += "a payload of " + std::to_string(command.data.size()) + " bytes; ";
            return;
        }
        if (action == "T") {
            width = w, height = h;
            rgb = command.data;
            return;
        }
        int x = command.key("x"), y = command.key("y");
        if (x < 0 || y < 0 || x + w > width || y + h > height) {
            fault += "a patch outside the image; ";
            return;
        }
        for (int row = 0; row < h; ++row)
            std::copy_n(&command.data[static_cast<size_t>(row) * w * 3], w * 3,
                        &rgb[(static_cast<size_t>(y + row) * width + x) * 3]);
    }

    std::string cursor;
    std::string base64;
    std::vector<uint8_t> rgb;
};
