// The text-file reader on arbitrary bytes: the first byte chooses, bit by bit, whether each item
// is read as a number or as a text, until the reader runs past the end of the file.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    if (size == 0) return 0;
    uint8_t kinds = data[0];
    write_file("items.txt", data + 1, size - 1);
    run_stopping([&] {
        open_text_file("items.txt", 1, FileMode::reading);
        for (int item = 0;; ++item) {
            if (kinds >> (item % 8) & 1) {
                float number = 0;
                read_item(1, number);
            } else {
                std::string text;
                read_item(1, text);
                if (text.size() > size) abort();  // an item is never longer than its file
            }
        }
    });
    return 0;
}
