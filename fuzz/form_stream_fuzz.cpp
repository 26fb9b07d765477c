// Skins: the binary form stream (with or without its resource header) and the text form.
#include "form_stream/form_stream_reader.h"
#include "form_stream/form_stream_writer.h"
#include "form_stream/form_text_parser.h"
#include "form_stream/form_text_printer.h"
#include "form_stream/resource_header.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace ostra::ui;
    if (auto stream = FormStreamFromFile(bytes))
        if (auto tree = ReadFormStream(*stream)) {
            WriteFormStream(*tree);
            PrintFormText(*tree);
            // The form people edit reads back (pictures stay bytes: no files are written).
            FormTextOptions readable;
            readable.readable = true;
            ParseFormText(PrintFormText(*tree, readable));
        }
    ParseFormText(bytes);
    return 0;
}
