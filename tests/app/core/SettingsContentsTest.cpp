#include "core/Settings.h"
#include "core/SystemUtils.h"
#include "core/ServerInterfaceTypes.h"
#include "SettingsTestSupport.h"

#include <QDateTime>

namespace {

QByteArray document(const QString& children)
{
    return QString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                   "<ZeltoSettings Version=\"1.9\">%1</ZeltoSettings>\n")
        .arg(children)
        .toUtf8();
}

ServerInterfaceTypes::Content content(const QString& id, const QString& cover, bool active)
{
    ServerInterfaceTypes::Content c;
    c.serviceId = id;
    c.productName = "Product, " + id;
    c.description = "Des,crip%tion";
    c.enabledCoverUrl = cover;
    c.disabledCoverUrl = cover + "&gray=1,2";
    c.active = active;
    return c;
}

} // namespace

using SettingsContents = SettingsEnvironment;

// Service ids and cover addresses may hold "," and "%": the saved list
// reads back whole instead of being dropped for unequal list lengths.
TEST_F(SettingsContents, AnyTextInTheListReadsBack)
{
    const ServerInterfaceTypes::Contents saved = {
        content("svc,1", "http://covers.example/a,b.png?size=%2C", true),
        content("svc%25", "http://covers.example/c%20d.png", false),
        content("", "", true),
    };
    {
        auto settings = loadedStore();
        settings->setContents(saved);
        settings->save();
    }
    auto read = loadedStore();
    ASSERT_EQ(read->contents().size(), saved.size());
    for (int i = 0; i < saved.size(); ++i) {
        const ServerInterfaceTypes::Content& got = read->contents().at(i);
        EXPECT_EQ(got.serviceId, saved.at(i).serviceId) << i;
        EXPECT_EQ(got.enabledCoverUrl, saved.at(i).enabledCoverUrl) << i;
        EXPECT_EQ(got.disabledCoverUrl, saved.at(i).disabledCoverUrl) << i;
        EXPECT_EQ(got.productName, saved.at(i).productName) << i;
        EXPECT_EQ(got.description, saved.at(i).description) << i;
        EXPECT_EQ(got.active, saved.at(i).active) << i;
    }
    EXPECT_FALSE(newLog().contains("same size lists"));
}

// Files written before the items were escaped keep reading as they did:
// "%2C" in an old address stays as written.
TEST_F(SettingsContents, FilesWithoutTheEncodingReadAsBefore)
{
    writeSettingsXml(document("<Contents order=\"a,b\" active=\"1,0\" "
                              "enable=\"http://x/%2C.png,e2\" disable=\"d1,d2\" description=\"41,42\" "
                              "productName=\"43,44\"/>"));
    auto read = loadedStore();
    ASSERT_EQ(read->contents().size(), 2);
    EXPECT_EQ(read->contents().at(0).serviceId, "a");
    EXPECT_EQ(read->contents().at(0).enabledCoverUrl, "http://x/%2C.png");
    EXPECT_EQ(read->contents().at(1).description, "B");
    EXPECT_TRUE(read->contents().at(0).active);
    EXPECT_FALSE(read->contents().at(1).active);
}

// A save killed half-way can leave "settings.xml.XXXXXX" (where the file
// system has no unnamed temporary files); the next start removes it once it
// is old, and spares a fresh one (a save running in another process) and
// files that merely look alike.
TEST_F(SettingsContents, StaleTemporaryFilesOfAKilledSaveAreRemoved)
{
    const QString stale = QDir(m_dataDir).filePath("settings.xml.Xy12Zq");
    const QString fresh = QDir(m_dataDir).filePath("settings.xml.AbC123");
    const QString unrelated = QDir(m_dataDir).filePath("settings.xml.unreadable");
    writeFile(stale, "half a save");
    writeFile(fresh, "fresh");
    writeFile(unrelated, "kept copy");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    ASSERT_TRUE(setFileModificationTime(stale, old));
    ASSERT_TRUE(setFileModificationTime(unrelated, old));

    loadedStore();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_TRUE(newLog().contains("Removed the temporary file of an unfinished save: settings.xml.Xy12Zq"));
}
