// Operators' addresses reach the browser as web addresses: without a scheme as http, with one
// only when it is http or https.
#include <gtest/gtest.h>

#include "core/browser_address.h"

using ostra::core::BrowserAddress;

// Each case pairs the text an operator writes with what should open. An empty expected text means
// BrowserAddress must return nothing: other schemes, bare paths, a scheme with no host and blank
// input all end up there.
TEST(BrowserAddress, WebAddressesWithOrWithoutTheirScheme) {
    const struct {
        const char* written;
        const char* opened;  // empty: not opened
    } cases[] = {
        {"www.example.com/home", "http://www.example.com/home"},
        {"  example.com  ", "http://example.com"},
        {"example.com:8080/pay?x=1", "http://example.com:8080/pay?x=1"},
        {"127.0.0.1/notice", "http://127.0.0.1/notice"},
        {"http://example.com/a", "http://example.com/a"},
        {"https://example.com/a", "https://example.com/a"},
        {"HTTPS://example.com/", "https://example.com/"},
        {"file:///etc/passwd", ""},
        {"ftp://example.com/", ""},
        {"javascript:alert(1)", ""},
        {"mailto:someone@example.com", ""},
        {"/usr/bin/xterm", ""},
        {"http://", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        const auto url = BrowserAddress(QString::fromUtf8(c.written));
        if (*c.opened) {
            ASSERT_TRUE(url) << c.written;
            EXPECT_EQ(url->toString().toStdString(), c.opened) << c.written;
        } else {
            EXPECT_FALSE(url) << c.written << " -> " << url->toString().toStdString();
        }
    }
}
