/*
 * Tests SerialPort against a pseudo-terminal when the build has one, and tests its closed-port
 * behaviour and toDeviceBytes in every build. Each fixture test gets its own PseudoTerminal and
 * SerialPort. openPort points the port at the slave path and opens it. The test then writes at the
 * master end and polls inBufferCount until the characters have been taken in. Failures surface in
 * two ways: as thrown PortError values carrying a PortErrorCode number and a text, or, for a
 * hang-up, through the portFailed signal.
 */
#include "serialport.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#ifdef DRAVIX_HAVE_PTY
#include "pseudoterminal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace dravix::test {
namespace {

using namespace std::chrono_literals;

#ifdef DRAVIX_HAVE_PTY
// Everything waiting, one input at a time as every reader takes it.
QByteArray takeAll(SerialPort& port)
{
    QByteArray all;
    // The loop stops as soon as the count reads zero, so characters arriving after that stay
    // waiting for the next call.
    while (port.inBufferCount() > 0)
        all += port.input();
    return all;
}

// A port on a fresh pseudo-terminal.
class SerialPortOnPty : public ::testing::Test
{
protected:
    void openPort()
    {
        port.setDevicePath(pty.slavePath());
        port.setPortOpen(true);
        ASSERT_TRUE(port.portOpen());
    }
    // Waits until the port has taken in `count` characters.
    bool waitForWaiting(qint64 count)
    {
        // qWaitFor keeps processing events while it polls, so the port's read handling runs during
        // the wait. It returns false if the count is not reached within 2000 ms.
        return QTest::qWaitFor([&] { return port.inBufferCount() >= count; }, 2000);
    }

    // Members are destroyed in reverse order, so the port goes away before the pseudo-terminal it
    // has open.
    test::PseudoTerminal pty;
    SerialPort port;
};

TEST_F(SerialPortOnPty, openingAppliesTheLineSettings)
{
    openPort();
    // The settings the port applied are read back through the master descriptor.
    termios attributes{};
    ASSERT_EQ(::tcgetattr(pty.masterFd(), &attributes), 0);
    // The expected line is 19200 baud both ways, eight data bits, odd parity and one stop bit.
    EXPECT_EQ(cfgetospeed(&attributes), B19200);
    EXPECT_EQ(cfgetispeed(&attributes), B19200);
    EXPECT_EQ(attributes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(attributes.c_cflag & PARODD);
    EXPECT_FALSE(attributes.c_cflag & CSTOPB);
    // A character with a parity error is marked, not dropped.
    EXPECT_TRUE(attributes.c_iflag & PARMRK);
    // INPCK turns parity checking on, and IGNPAR stays clear so characters with bad parity are not
    // thrown away.
    EXPECT_TRUE(attributes.c_iflag & INPCK);
    EXPECT_FALSE(attributes.c_iflag & IGNPAR);
    // A pseudo-terminal has no parity generator: Linux clears PARENB whatever is asked, so
    // the odd-parity choice shows in PARODD only.
}

TEST_F(SerialPortOnPty, oneInputTakesTheOldestCharacter)
{
    openPort();
    pty.write("xyz");
    ASSERT_TRUE(waitForWaiting(3));
    EXPECT_EQ(port.input(), QByteArray("x"));
    // After one input the two remaining characters are still counted.
    EXPECT_EQ(port.inBufferCount(), 2);
    EXPECT_EQ(port.input(), QByteArray("y"));
    EXPECT_EQ(port.input(), QByteArray("z"));
    EXPECT_EQ(port.inBufferCount(), 0);
}

TEST_F(SerialPortOnPty, outputSendsExactlyTheBytesWithNoTerminator)
{
    openPort();
    // The exact text of the string reaches the master end, with no line end appended.
    port.output(u"UC030002");
    EXPECT_EQ(pty.readAvailable(), QByteArray("UC030002"));
    // An empty output sends nothing, so the next read holds only the bytes from the output after
    // it.
    port.output(u"");
    // The euro sign lies outside Latin-1 and goes out as '?', the same as toDeviceBytes gives.
    port.output(u"\u20AC!");
    EXPECT_EQ(pty.readAvailable(), QByteArray("?!"));
}

TEST_F(SerialPortOnPty, arrivingCharactersAreAnnouncedAndNoneAreDropped)
{
    openPort();
    QSignalSpy arrived(&port, &SerialPort::charactersArrived);
    // Far more than a 1024-byte driver buffer: nothing may be lost.
    QByteArray sent;
    // The stream cycles through A to Z, so i = 27 gives 'B'.
    for (int i = 0; i < 20000; ++i)
        sent.append(static_cast<char>('A' + i % 26));
    pty.write(sent);
    ASSERT_TRUE(waitForWaiting(sent.size()));
    // Only "at least one" is checked, because several arrivals may be announced by a single
    // signal.
    EXPECT_GE(arrived.count(), 1);
    EXPECT_EQ(takeAll(port), sent);
}

TEST_F(SerialPortOnPty, emptyingTheReceiveBufferDiscardsWhatWaits)
{
    openPort();
    pty.write("12345");
    ASSERT_TRUE(waitForWaiting(5));
    // Setting the count to zero discards the five waiting characters.
    port.setInBufferCount(0);
    EXPECT_EQ(port.inBufferCount(), 0);
    pty.write("9");
    ASSERT_TRUE(waitForWaiting(1));
    // The first character taken is '9', which shows none of "12345" survived the discard.
    EXPECT_EQ(port.input(), QByteArray("9"));
}

TEST_F(SerialPortOnPty, closeAndOpenAgainWorksAtOddParity)
{
    openPort();
    port.setPortOpen(false);
    EXPECT_FALSE(port.portOpen());
    port.setPortOpen(true);
    EXPECT_TRUE(port.portOpen());
    pty.write("k");
    ASSERT_TRUE(waitForWaiting(1));
    EXPECT_EQ(port.input(), QByteArray("k"));
}

TEST_F(SerialPortOnPty, anotherOpenerHoldingThePortMakesTheOpenFail)
{
    openPort();
    // A second port on the same device must be refused while the first holds it.
    SerialPort second;
    second.setDevicePath(pty.slavePath());
    try {
        second.setPortOpen(true);
        FAIL() << "second open succeeded";
    } catch (const PortError& error) {
        EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::CannotOpenPort));
    }
    EXPECT_FALSE(second.portOpen());
    // Once the first port closes, the second can open, so closing releases the device.
    port.setPortOpen(false);
    second.setPortOpen(true);
    EXPECT_TRUE(second.portOpen());
}

TEST_F(SerialPortOnPty, aByteFFArrivesOnceThroughTheParityMarking)
{
    openPort();
    // The literal is split so the hex escape ends at FF instead of taking in the A. With PARMRK
    // set, the terminal driver delivers a real 0xFF byte as two 0xFF bytes, so the port must fold
    // each pair back to one.
    pty.write("\xFF"
              "A\xFF\xFF");
    ASSERT_TRUE(waitForWaiting(4));
    ASSERT_TRUE(pty.waitUntilRead());
    EXPECT_EQ(takeAll(port), QByteArray("\xFF"
                                        "A\xFF\xFF"));
}

TEST_F(SerialPortOnPty, aDeviceLockedByAnotherToolIsNotOpenedAndOursIsLockedWhileOpen)
{
    const QByteArray path = pty.slavePath().toLocal8Bit();
    // Another serial tool holding the device as tio or picocom do.
    const int other = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    port.setDevicePath(pty.slavePath());
    try {
        port.setPortOpen(true);
        FAIL() << "opened a device another program has locked";
    } catch (const PortError& error) {
        EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::CannotOpenPort));
        // The error text must name the lock as the cause, not just report a failed open.
        EXPECT_TRUE(error.text().contains(QStringLiteral("locked"))) << error.what();
    }
    EXPECT_FALSE(port.portOpen());

    ::flock(other, LOCK_UN);
    // With the other lock released, the same device now opens.
    openPort();
    // While the port is open, another exclusive non-blocking flock must fail with EWOULDBLOCK,
    // which shows the port holds the lock on its own descriptor.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the open port is not locked";
    EXPECT_EQ(errno, EWOULDBLOCK);
    port.setPortOpen(false);
    // After close, the other descriptor can take the lock again.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "closing did not release the lock";
    ::close(other);
}

TEST_F(SerialPortOnPty, openingAnOpenPortRaises)
{
    openPort();
    // An open port rejects both opening again and changing its port number, and it stays open
    // after both refusals.
    EXPECT_THROW(port.setPortOpen(true), PortError);
    EXPECT_THROW(port.setCommPort(2), PortError);
    EXPECT_TRUE(port.portOpen());
}

TEST_F(SerialPortOnPty, hangUpGivesOneFailureAndReleasesThePort)
{
    openPort();
    QSignalSpy failed(&port, &SerialPort::portFailed);
    // The hang-up happens at the master end, and the port must notice it on its own and report it
    // through portFailed.
    pty.hangUp();
    ASSERT_TRUE(failed.wait(2000));
    // Qt repeats read errors on a dead descriptor; only one may come through.
    EXPECT_FALSE(failed.wait(600));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(port.portOpen());
    // The signal's first argument carries the PortError.
    const auto error = failed.first().first().value<PortError>();
    EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::DeviceFailed));
}

TEST_F(SerialPortOnPty, aQuietLineIsNotAHangUp)
{
    openPort();
    QSignalSpy failed(&port, &SerialPort::portFailed);
    // Several of the port's hang-up probes go by with nothing on the line.
    EXPECT_FALSE(failed.wait(700));
    EXPECT_TRUE(port.portOpen());
    pty.write("q");
    ASSERT_TRUE(waitForWaiting(1));
    EXPECT_EQ(port.input(), QByteArray("q"));
}

#endif

// These tests need no device, so they run in every build.
TEST(SerialPortClosed, emptyingBuffersRaisesNothing)
{
    SerialPort port;
    EXPECT_NO_THROW(port.setInBufferCount(0));
    EXPECT_NO_THROW(port.setOutBufferCount(0));
    EXPECT_EQ(port.inBufferCount(), 0);
    EXPECT_FALSE(port.portOpen());
}

TEST(SerialPortClosed, designValues)
{
    const SerialPort port;
    // A fresh port reports port number 1.
    EXPECT_EQ(port.commPort(), 1);
}

TEST(SerialPortClosed, inputAndOutputRaiseWithNumberAndText)
{
    SerialPort port;
    // Each operation runs in turn, and both must throw PortNotOpen with a positive number and a
    // non-empty text.
    for (const auto& operation : std::initializer_list<std::function<void()>>{
             [&] { port.output(u"UC030002"); }, [&] { (void)port.input(); }}) {
        try {
            operation();
            FAIL() << "no error raised";
        } catch (const PortError& error) {
            EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::PortNotOpen));
            EXPECT_GT(error.number(), 0);
            EXPECT_FALSE(error.text().isEmpty());
        }
    }
}

TEST(SerialPortClosed, openingAMissingDeviceRaisesAndStaysClosed)
{
    SerialPort port;
    // The error text must contain the missing path itself.
    port.setDevicePath(test::missingDevice());
    try {
        port.setPortOpen(true);
        FAIL() << "open succeeded";
    } catch (const PortError& error) {
        EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::CannotOpenPort));
        EXPECT_TRUE(error.text().contains(test::missingDevice()));
    }
    EXPECT_FALSE(port.portOpen());
}

TEST(SerialPortClosed, malformedSettingsRaise)
{
    SerialPort port;
    try {
        // This string is rejected with InvalidSettings before any device is involved.
        port.setSettings(QStringLiteral("19200;O;8;1"));
        FAIL() << "no error raised";
    } catch (const PortError& error) {
        EXPECT_EQ(error.number(), static_cast<int>(PortErrorCode::InvalidSettings));
        EXPECT_FALSE(error.text().isEmpty());
    }
}

TEST(SerialPortClosed, otherPortNumbersRaiseAndKeepTheOldNumber)
{
    SerialPort port;
    // After each rejected number the port still reports 1, and 2 is then accepted.
    for (const int bad : {0, 3, -1, 16}) {
        EXPECT_THROW(port.setCommPort(bad), PortError) << bad;
        EXPECT_EQ(port.commPort(), 1);
    }
    port.setCommPort(2);
    EXPECT_EQ(port.commPort(), 2);
}

TEST(DeviceBytes, oneBytePerCharacterAndQuestionMarkOutsideLatin1)
{
    EXPECT_EQ(toDeviceBytes(u"abc"), QByteArray("abc"));
    // U+00E9 becomes the single byte E9, one byte per character.
    EXPECT_EQ(toDeviceBytes(u"caf\u00E9"), QByteArray("caf\xE9"));
    EXPECT_EQ(toDeviceBytes(u"\u20AC1"), QByteArray("?1"));
    // One code point beyond the basic plane is one character, so one '?'.
    EXPECT_EQ(toDeviceBytes(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                              "b")),
              QByteArray("a?b"));
    // Control characters pass through unchanged.
    EXPECT_EQ(toDeviceBytes(u"\t\r"), QByteArray("\t\r"));
    EXPECT_TRUE(toDeviceBytes(u"").isEmpty());
}

} // namespace
} // namespace dravix::test
