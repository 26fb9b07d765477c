// Every input a fuzzer once found a fault with, run again through the code of its fuzz target:
// the fix stays tested in every build, AddressSanitizer's included. The inputs live in
// tests/data/fuzz-regressions/<target>/, one file each, named after what they found.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#define OSTRA_TARGET(name) extern "C" int OstraFuzz_##name(const uint8_t* data, size_t size);
OSTRA_TARGET(appendix)
OSTRA_TARGET(codecs)
OSTRA_TARGET(catalogue)
OSTRA_TARGET(link)
OSTRA_TARGET(file_version)
OSTRA_TARGET(form_stream)
OSTRA_TARGET(settings)
OSTRA_TARGET(account)
OSTRA_TARGET(login)
OSTRA_TARGET(launch)
OSTRA_TARGET(version)
OSTRA_TARGET(pages)
OSTRA_TARGET(bitmap)
OSTRA_TARGET(archive)
#undef OSTRA_TARGET

namespace {

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"appendix", &OstraFuzz_appendix},
    {"codecs", &OstraFuzz_codecs},
    {"catalogue", &OstraFuzz_catalogue},
    {"link", &OstraFuzz_link},
    {"file_version", &OstraFuzz_file_version},
    {"form_stream", &OstraFuzz_form_stream},
    {"settings", &OstraFuzz_settings},
    {"account", &OstraFuzz_account},
    {"login", &OstraFuzz_login},
    {"launch", &OstraFuzz_launch},
    {"version", &OstraFuzz_version},
    {"pages", &OstraFuzz_pages},
    {"bitmap", &OstraFuzz_bitmap},
    {"archive", &OstraFuzz_archive},
};

// The test's name says which target; this keeps addresses out of it.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

}  // namespace

TEST_P(FuzzRegressions, EveryKeptInputRunsCleanly) {
    const Target& target = GetParam();
    const QDir folder(QStringLiteral(OSTRA_FUZZ_REGRESSIONS "/") + QLatin1String(target.name));
    const QStringList inputs = folder.entryList(QDir::Files, QDir::Name);
    for (const QString& name : inputs) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A fault shows as a crash or a sanitizer report; the target's own checks abort.
        EXPECT_EQ(
            target.run(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
            0);
    }
    if (inputs.isEmpty())
        GTEST_SKIP() << "no kept inputs for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });
