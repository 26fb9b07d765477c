// The operating-system text: every row of the Windows version table, and the Linux text.
#include <gtest/gtest.h>

#include "sys/os_name.h"

using namespace ostra::sys;

namespace {

// One case: the platform, major and minor version and product type passed to WindowsOSName, and
// the word expected after "Microsoft Windows ".
struct OsRow {
    quint32 platform, major, minor;
    quint8 product;
    const char* word;
};

}  // namespace

TEST(OsName, EveryRowOfTheWindowsTable) {
    // Product type 1 selects the workstation names, and types 2 and 3 the server names where the
    // table has one. Rows with an empty word are combinations that have no name, yet they still
    // give the prefix and the service pack.
    const OsRow rows[] = {
        {0, 3, 10, 1, "32"},
        {1, 4, 0, 1, "95"},
        {1, 4, 1, 1, "98"},
        {1, 4, 9, 1, "Me"},
        {1, 4, 2, 1, "9x"},
        {1, 5, 0, 1, "9x"},
        {2, 3, 51, 1, "NT 3.51"},
        {2, 4, 0, 1, "NT 4.0"},
        {2, 5, 0, 1, "2000"},
        {2, 5, 1, 1, "XP"},
        {2, 5, 2, 1, "2003"},
        {2, 6, 0, 1, "Vista"},
        {2, 6, 0, 3, "Server 2008"},
        {2, 6, 1, 1, "7"},
        {2, 6, 1, 2, "Server 2008 R2"},
        {2, 6, 2, 1, "8"},
        {2, 6, 2, 3, "Server 2012"},
        {2, 6, 3, 1, "8.1"},
        {2, 6, 3, 3, "Server 2012 R2"},
        {2, 10, 0, 1, "10"},
        {2, 10, 0, 3, "Server 2016"},
        {2, 6, 4, 1, ""},
        {2, 11, 0, 1, ""},
        {3, 10, 0, 1, ""},
    };
    for (const OsRow& r : rows) {
        // Every case uses service pack "SP", so each expected text ends in a blank followed by SP.
        const TOSVersionInfo v{r.platform, r.major, r.minor, r.product, QStringLiteral("SP")};
        EXPECT_EQ(WindowsOSName(v),
                  QStringLiteral("Microsoft Windows ") + QLatin1String(r.word) + u" SP")
            << r.platform << " " << r.major << "." << r.minor << " type " << int(r.product);
    }
}

TEST(OsName, NoServicePackLeavesTheBlankAndTheServicePackIsTrimmed) {
    // An empty service pack still leaves the trailing blank.
    EXPECT_EQ(WindowsOSName({2, 6, 1, 1, QString()}), "Microsoft Windows 7 ");
    EXPECT_EQ(WindowsOSName({2, 6, 1, 1, QStringLiteral("  Service Pack 1 ")}),
              "Microsoft Windows 7 Service Pack 1");
    // Later systems report 6.2 to the launcher.
    EXPECT_EQ(WindowsOSName({2, 6, 2, 1, QString()}), "Microsoft Windows 8 ");
}

TEST(OsName, LinuxTextFromUname) {
    EXPECT_EQ(LinuxOSName({"Linux", "6.1.0-18-amd64", "#1 SMP Debian", "x86_64"}),
              "Linux 6.1.0-18-amd64 x86_64");
    // An empty uname gives just "Linux", with nothing after it.
    EXPECT_EQ(LinuxOSName({}), "Linux");
}
