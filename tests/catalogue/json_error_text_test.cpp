// Where a broken list stops being JSON, as the trace, doctor and the reference services say it.
#include <gtest/gtest.h>

#include "catalogue/json_error_text.h"

using namespace ostra::catalogue;

TEST(JsonErrorText, GivesLineAndColumnInCharacters) {
    struct Case {
        QByteArray text;
        const char* says;  // empty: the text is JSON
    };
    const Case cases[] = {
        {R"({"a": 1})", ""},
        {"{\n  \"a\": 1\n  \"b\": 2\n}", "line 3, column 3"},
        // Columns count characters, not bytes: "服务" takes six bytes.
        {"{\"名\": \"服务\" \"x\": 1}", "line 1, column 12"},
        {"", "line 1, column 1"},
        {"{\"a\": [1, 2}", "line 1, column 12"},
    };
    for (const Case& c : cases) {
        const QString error = JsonErrorText(c.text);
        if (*c.says == '\0') {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.startsWith(QLatin1String(c.says)))
            << c.text.toStdString() << " -> " << error.toStdString();
    }
}
