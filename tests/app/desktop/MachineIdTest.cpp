/*
 * Checks how the machine identifier is chosen, using small imitations of sysfs in a temporary
 * folder. FakeTree writes the adapter, disk and machine-id files; the table test hands their paths
 * to machineIdentifierFrom() and expects an adapter address first, then a disk serial, then the
 * machine-id, and otherwise an empty text. The last test goes through the environment variable
 * instead and shows that an address once found outlives its adapter.
 */
#include "desktop/MachineId.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One fake sysfs tree (plus a machine-id file) built from a few lines.
class FakeTree
{
public:
    FakeTree() { EXPECT_TRUE(m_dir.isValid()); }

    QString root() const { return m_dir.filePath("sys"); }
    QString machineIdPath() const { return m_dir.filePath("etc/machine-id"); }

    // `address` "-" leaves the file out, "DIR" makes it unreadable.
    void adapter(const char* name, int index, int type, bool physical, bool wireless, const char* address)
    {
        const QString folder = root() + "/class/net/" + name;
        // The index sets an adapter's place in the walk, whatever the order of the calls or the
        // names.
        write(folder + "/ifindex", QByteArray::number(index) + "\n");
        write(folder + "/type", QByteArray::number(type) + "\n");
        // An empty device folder is what marks an adapter, and likewise a disk, as real hardware.
        if (physical)
            QDir().mkpath(folder + "/device");
        if (wireless)
            QDir().mkpath(folder + "/wireless");
        attribute(folder + "/address", address);
    }

    // `where` "device/serial", "serial" or "device/vpd_pg80".
    void disk(const char* name, bool physical, bool removable, const char* where, const char* serial)
    {
        const QString folder = root() + "/block/" + name;
        QDir().mkpath(folder);
        write(folder + "/removable", removable ? "1\n" : "0\n");
        if (physical)
            QDir().mkpath(folder + "/device");
        if (QByteArray(where) == "device/vpd_pg80") {
            const QByteArray text(serial);
            // The page is binary: a four-byte header whose last byte is the length, then the
            // serial. The explicit 3 is needed because the header contains zero bytes, which would
            // end a C string. "  WD-WCC4N1234567" gives a length of 17, blanks included.
            write(folder + "/" + where, QByteArray("\0\x80\0", 3) + char(text.size()) + text);
        } else {
            attribute(folder + "/" + where, serial);
        }
    }

    void machineId(const char* text) { write(machineIdPath(), text); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // On failure this leaves write() alone; the calling test goes on and is marked as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    static void attribute(const QString& path, const char* text)
    {
        if (QByteArray(text) == "-")
            return;
        // Opening a folder as a file fails for root too, whereas removed permissions would not
        // stop root from reading.
        if (QByteArray(text) == "DIR")
            QDir().mkpath(path);  // a folder where the file should be: it cannot be read
        else
            write(path, QByteArray(text) + "\n");
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(MachineId, IdentifierFromFakeSysfsTrees)
{
    struct Row {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // on the tree they are given.
        void (*build)(FakeTree&);
        const char* expected;
    };
    const std::vector<Row> rows = {
        { "ethernet", [](FakeTree& t) { t.adapter("eth0", 2, 1, true, false, "00:1a:2b:3c:4e:5f"); },
          "00-1A-2B-3C-4E-5F" },
        { "loopback and tunnel before the ethernet adapter",
          [](FakeTree& t) {
              // Indexes 1 and 2 put both ahead of the real adapter, so the walk has to step over
              // them. The address it then finds comes back in upper case with dashes for colons.
              t.adapter("lo", 1, 772, false, false, "00:00:00:00:00:00");
              t.adapter("tun0", 2, 65534, false, false, "-");
              t.adapter("enp3s0", 3, 1, true, false, "52:54:00:12:34:56");
          },
          "52-54-00-12-34-56" },
        { "a wireless adapter listed first wins over the ethernet one",
          [](FakeTree& t) {
              // Written first but with the higher index, so wlan0 is reached before it.
              t.adapter("eth0", 3, 1, true, false, "00:1a:2b:3c:4e:5f");
              t.adapter("wlan0", 2, 1, true, true, "aa:bb:cc:dd:ee:01");
          },
          "AA-BB-CC-DD-EE-01" },
        { "the kernel's order, not the names'",
          [](FakeTree& t) {
              t.adapter("eth0", 4, 1, true, false, "00:00:00:00:00:04");
              t.adapter("eth1", 3, 1, true, false, "00:00:00:00:00:03");
          },
          "00-00-00-00-00-03" },
        { "virtual ethernet-like adapters only, then the disk",
          [](FakeTree& t) {
              // Type 1 is the same as for the real Ethernet adapters above; the absent device
              // folder is what rules these two out. The disk serial is then returned without its
              // surrounding blanks.
              t.adapter("docker0", 3, 1, false, false, "02:42:ac:11:00:02");
              t.adapter("veth1", 4, 1, false, false, "6a:1b:2c:3d:4e:5f");
              t.disk("nvme0n1", true, false, "device/serial", "  S4EWNX0R123456   ");
          },
          "S4EWNX0R123456" },
        { "a wireless adapter without address ends the walk: the disk decides",
          [](FakeTree& t) {
              // Index 2 is reached first and its missing address stops the search, so the good
              // address of eth0 is never used. Compare the next row, where an Ethernet adapter in
              // the same state is skipped.
              t.adapter("wlan0", 2, 1, true, true, "DIR");
              t.adapter("eth0", 3, 1, true, false, "00:1a:2b:3c:4e:5f");
              t.disk("vda", true, false, "serial", "virtio-disk-7");
          },
          "virtio-disk-7" },
        { "an ethernet adapter without address is passed over",
          [](FakeTree& t) {
              t.adapter("eth0", 2, 1, true, false, "-");
              t.adapter("eth1", 3, 1, true, false, "00:00:00:00:00:11");
          },
          "00-00-00-00-00-11" },
        { "removable and virtual disks are passed over, the SCSI serial page is read",
          [](FakeTree& t) {
              // loop0 has no device folder and sda is removable, which leaves sdb, whose serial
              // loses its two leading blanks.
              t.disk("loop0", false, false, "serial", "LOOP");
              t.disk("sda", true, true, "device/serial", "USBSTICK1");
              t.disk("sdb", true, false, "device/vpd_pg80", "  WD-WCC4N1234567");
          },
          "WD-WCC4N1234567" },
        { "a serial that starts with neither letter nor digit does not count",
          [](FakeTree& t) {
              // With its one disk rejected, the tree falls through to the machine-id, returned
              // without the line break.
              t.disk("sda", true, false, "device/serial", "-12");
              t.machineId("0123456789abcdef0123456789abcdef\n");
          },
          "0123456789abcdef0123456789abcdef" },
        { "unreadable address and serial: the system's machine-id",
          [](FakeTree& t) {
              t.adapter("eth0", 2, 1, true, false, "DIR");
              t.disk("sda", true, false, "device/serial", "DIR");
              t.machineId("fedcba9876543210fedcba9876543210\n");
          },
          "fedcba9876543210fedcba9876543210" },
        { "nothing at all", [](FakeTree&) {}, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new tree for each row, so no adapter or disk carries over into the next.
        FakeTree tree;
        row.build(tree);
        EXPECT_EQ(MachineIdSources::machineIdentifierFrom(tree.root(), tree.machineIdPath()), QString(row.expected));
    }
}

TEST(MachineId, TheHardwareAddressIsKeptOnceFound)
{
    FakeTree tree;
    tree.adapter("eth0", 2, 1, true, false, "00:1a:2b:3c:4e:5f");
    // macAddress() takes no path, so the variable points it to the fake tree. It must be set
    // before the first call, because the address found then is kept.
    qputenv("ZELTO_SYSFS_ROOT", tree.root().toLocal8Bit());
    EXPECT_EQ(macAddress(), QString("00-1A-2B-3C-4E-5F"));
    EXPECT_EQ(MachineId().id(), QString("00-1A-2B-3C-4E-5F"));
    // The adapter is unplugged: the identifier stays for this run.
    QDir(tree.root() + "/class/net/eth0").removeRecursively();
    EXPECT_EQ(macAddress(), QString("00-1A-2B-3C-4E-5F"));
    // Given a path, the lookup reads the tree afresh and finds nothing, which proves that the
    // answer above came from memory.
    EXPECT_TRUE(MachineIdSources::macAddressFrom(tree.root()).isEmpty());
    qunsetenv("ZELTO_SYSFS_ROOT");
}
