// The game directory form's model: it shows the directory in use and remembers an existing
// directory for the channel, with a trailing separator; anything else is refused unwritten.
#include <QDir>

#include <gtest/gtest.h>

#include "launch/select_path_form.h"
#include "support/temp_dir.h"

using namespace ostra;

TEST(SelectPathForm, RemembersAnExistingDirectoryForTheChannel) {
    test::TempDir dir;
    const launch::RegistryStore registry(dir.file("registry.ini"));
    launch::TSelectPathForm form(registry, 12);
    state::TGameState game;
    game.g_sVornPath = "/games/old/";
    form.Load(game);
    EXPECT_EQ(form.edPath, "/games/old/");

    ASSERT_TRUE(QDir(dir.path()).mkpath("client"));
    form.edPath = dir.file("client/../client");
    EXPECT_TRUE(form.Accept());
    EXPECT_EQ(form.edPath, dir.file("client/"));
    EXPECT_EQ(registry.ReadText(launch::kGameDirectoryKey, "Path12"), dir.file("client/"));
}

TEST(SelectPathForm, RefusesWhatIsNoDirectory) {
    test::TempDir dir;
    const launch::RegistryStore registry(dir.file("registry.ini"));
    launch::TSelectPathForm form(registry, 3);
    for (const QString& text :
         {QString(), QStringLiteral("  "), dir.file("missing"), dir.write("file.txt", "x")}) {
        form.edPath = text;
        EXPECT_FALSE(form.Accept()) << text.toStdString();
    }
    EXPECT_TRUE(registry.ReadText(launch::kGameDirectoryKey, "Path3").isEmpty());
}
