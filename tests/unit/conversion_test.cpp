/*
 * Tests how eight received characters become a slot text, a signed 32-bit count and a decimal text
 * in hundredths, and how the ten-slot reading history keeps them. Parameterised rows pass each
 * reading through readingOf, readingValue and formatPosition in turn. A sweep checks
 * formatPosition against double-precision scaling over the whole 32-bit range. Round trips tie
 * readingText to readingValue, and the history tests feed readings in through makeReading.
 */
#include "conversion.h"
#include "reading.h"
#include "readinghistory.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace dravix::test {
namespace {

// The decimal separator used by most checks; formatPosition takes it from the caller rather than
// from a locale.
const QString kPoint = QStringLiteral(".");

// The array-reference parameter makes the compiler reject any literal that is not exactly
// kReadingLength characters long; the copy loop leaves out the terminator.
Reading readingFromText(const char (&eight)[kReadingLength + 1])
{
    std::array<unsigned char, kReadingLength> chars{};
    for (int i = 0; i < kReadingLength; ++i)
        chars[i] = static_cast<unsigned char>(eight[i]);
    return makeReading(chars, 0);
}

// Decodes the slot to counts and formats them; an empty slot decodes to zero and prints as "0"
// separator "0".
QString decimalRowText(QByteArrayView slot, const QString& separator)
{
    return formatPosition(readingValue(slot), separator);
}

// One case: the eight bytes as they arrived, the count they must decode to and the decimal text
// that count must print as.
struct ConversionRow
{
    const char* name;
    QByteArray received;
    std::int32_t value;
    const char* decimal;
};

// Gives googletest a short case name in failure messages instead of a dump of the struct's bytes.
void PrintTo(const ConversionRow& row, std::ostream* os)
{
    *os << row.name;
}

class Conversion : public ::testing::TestWithParam<ConversionRow>
{
};

TEST_P(Conversion, slotTextKeepsWhatArrivedAndDecimalFollowsTheRules)
{
    const ConversionRow& row = GetParam();
    std::array<unsigned char, kReadingLength> chars{};
    // A precondition for the copy below: with fewer bytes, copy_n would read past the end of
    // received.
    ASSERT_EQ(row.received.size(), kReadingLength);
    // Copies exactly the array's length: GCC 14 at -O3 does not carry the size check above into
    // a copy up to end() and warns of an overflow that cannot happen.
    std::copy_n(row.received.begin(), chars.size(), chars.begin());
    const QByteArray slot = readingOf(chars);

    // The slot is three blanks followed by the received bytes unchanged, even when they are not
    // hex digits.
    EXPECT_EQ(slot, QByteArray("   ") + row.received);
    EXPECT_EQ(readingValue(slot), row.value);
    // For example "0001E240" decodes to 123456 and prints as "1234.56".
    EXPECT_EQ(decimalRowText(slot, kPoint), QString::fromLatin1(row.decimal));
}

// Covers two's-complement sign ("FFFFFF9C" gives -100), whole values keeping one decimal
// ("000003E8" gives "10.0"), both 32-bit extremes, a blank skipped inside the digits, and a
// non-hex character ending the number ("00G12345" gives 0).
INSTANTIATE_TEST_SUITE_P(
    HexReadingsToCounts, Conversion,
    ::testing::Values(ConversionRow{"hundred", "00000064", 100, "1.0"},
                      ConversionRow{"minusHundred", "FFFFFF9C", -100, "-1.0"},
                      ConversionRow{"minusOne", "FFFFFFFF", -1, "-0.01"},
                      ConversionRow{"zero", "00000000", 0, "0.0"},
                      ConversionRow{"ten", "0000000A", 10, "0.1"},
                      ConversionRow{"thousandKeepsOneDecimal", "000003E8", 1000, "10.0"},
                      ConversionRow{"twoDecimals", "0001E240", 123456, "1234.56"},
                      ConversionRow{"lowercaseDigits", "0012d687", 1234567, "12345.67"},
                      ConversionRow{"negativeWhole", "FFFFFE0C", -500, "-5.0"},
                      ConversionRow{"allIntegerDigitsShown", "7FFFFFFF", 2147483647, "21474836.47"},
                      ConversionRow{"mostNegative", "80000000", -2147483647 - 1, "-21474836.48"},
                      ConversionRow{"blankInsideSkipped", "12 34567", 0x1234567, "190887.43"},
                      ConversionRow{"nonDigitEndsNumber", "00G12345", 0, "0.0"}));

// Tab and line feed are skipped like a blank, while carriage return, NUL and a byte above 0x7F end
// the number: "0010" then 0xB0 gives 0x10, which is 16 and prints "0.16". The explicit length 8
// keeps the embedded NUL in the array. Trailing zeros are dropped down to one decimal, so 150
// prints "1.5".
INSTANTIATE_TEST_SUITE_P(
    BlanksStopsSignsAndTrailingZeros, Conversion,
    ::testing::Values(ConversionRow{"sixteenBitHighStandsForItself", "0000ABCD", 0xABCD, "439.81"},
                      ConversionRow{"ffffStandsForItself", "0000FFFF", 0xFFFF, "655.35"},
                      ConversionRow{"tabSkipped", "00\t00064", 0x64, "1.0"},
                      ConversionRow{"lineFeedSkipped", "0000006\n", 6, "0.06"},
                      ConversionRow{"carriageReturnEndsNumber", "000\r0064", 0, "0.0"},
                      ConversionRow{"trailingZeroDropped", "00000096", 150, "1.5"},
                      ConversionRow{"innerZeroKept", "00000069", 105, "1.05"},
                      ConversionRow{"belowOne", "00000005", 5, "0.05"},
                      ConversionRow{"mixedCase", "00aBcDeF", 0xABCDEF, "112593.75"},
                      ConversionRow{"regressionNulByteEndsNumber",
                                    QByteArray("0001\0"
                                               "234",
                                               8),
                                    1, "0.01"},
                      ConversionRow{"regressionHighByteEndsNumber",
                                    QByteArray("0010\xB0"
                                               "234",
                                               8),
                                    0x10, "0.16"},
                      ConversionRow{"allBlanksIsZero", "        ", 0, "0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step is 104729 * 97 = 10158713, so about 423 steps cover the range. The 64-bit counter
// cannot overflow when it passes INT32_MAX.
TEST(ConversionFormat, matchesScalingByOneHundredthInDoublePrecision)
{
    // The text is defined by (1.0 / 100.0) * n rounded at the fifth decimal; check the exact
    // arithmetic against that over values spread through the whole 32-bit range.
    for (std::int64_t n = INT32_MIN; n <= INT32_MAX; n += 104729 * 97) {
        // The offsets vary the last two digits around each sample, so rounding and zero-trimming
        // are exercised at every sample.
        for (const std::int64_t delta : {0, 1, 5, 10, 99}) {
            // The clamp keeps n + 99 inside int32 near the top of the range.
            const auto value = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(n + delta, INT32_MIN, INT32_MAX));
            const double scaled = (1.0 / 100.0) * value;
            QString reference = QString::number(scaled, 'f', 5);
            // Trims trailing zeros but keeps a single one after the point: 1.50000 becomes "1.5"
            // and 1.00000 becomes "1.0".
            while (reference.endsWith(u'0') && !reference.endsWith(QStringLiteral(".0")))
                reference.chop(1);
            // ASSERT stops the sweep at the first mismatch, and the streamed value names it.
            ASSERT_EQ(formatPosition(value, kPoint), reference) << value;
        }
    }
}

TEST(ConversionFormat, usesTheSeparatorPassedIn)
{
    EXPECT_EQ(formatPosition(readingFromText("0001E240").value, QStringLiteral(",")),
              QStringLiteral("1234,56"));
    EXPECT_EQ(decimalRowText(QByteArray(), QStringLiteral(",")), QStringLiteral("0,0"));
}

// Only the first byte counts. A NUL byte is a value, not an absence, and 0xFF compares as 255, so
// the byte is read unsigned. An empty read gives no value.
TEST(ConversionRead, reducesToTheLowByteOfTheFirstCharacter)
{
    EXPECT_EQ(characterOfRead("A"), 'A');
    EXPECT_EQ(characterOfRead("xyz"), 'x');
    EXPECT_EQ(characterOfRead(QByteArray(1, '\0')), 0);
    EXPECT_EQ(characterOfRead("\xFF"), 0xFF);
    EXPECT_FALSE(characterOfRead(QByteArray()).has_value());
}

TEST(ConversionRead, hexRowShowsEveryByteAsItsLatin1Character)
{
    // The literal is split so that the escape \xFF does not take the following letters A to D as
    // more hex digits; together the parts are eight bytes.
    const QByteArray slot = readingOf(readingFromText("\x01\xE9\xFF"
                                                      "ABCD\x7F")
                                          .chars);
    const QString row = hexRowText(slot);
    // Three leading blanks plus eight bytes.
    ASSERT_EQ(row.size(), 11);
    // Control and high bytes show as their own Latin-1 characters at positions 3 to 5, not
    // replaced or dropped.
    EXPECT_EQ(row.mid(3, 3), QString::fromUtf16(u"\u0001\u00E9\u00FF"));
    EXPECT_EQ(row.at(10), QChar(0x7F));
}

TEST(ConversionRead, textOfAValueIsWhatReadingValueDecodes)
{
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const struct
    {
        std::int32_t counts;
        std::string_view text;
    } cases[] = {{0, "00000000"},      {100, "00000064"},     {-1, "FFFFFFFF"},
                 {-100, "FFFFFF9C"},   {kMax, "7FFFFFFF"},    {kMin, "80000000"},
                 {123456, "0001E240"}, {-123456, "FFFE1DC0"}, {0x1A2B3C4D, "1A2B3C4D"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        EXPECT_EQ(readingText(c.counts), c.text);
        // readingText's output is decoded with no leading blanks, so readingValue accepts the bare
        // eight characters as well as a slot.
        EXPECT_EQ(readingValue(QByteArrayView(readingText(c.counts))), c.counts);
    }
}

// A new history has empty slot texts whose values are zero; one add fills only slot 0.
TEST(ReadingHistory, firstReadingFillsSlotZeroOnly)
{
    ReadingHistory history;
    history.add(readingFromText("0001E240"));
    EXPECT_EQ(hexRowText(history.slot(0)), QStringLiteral("   0001E240"));
    EXPECT_EQ(formatPosition(history.value(0), kPoint), QStringLiteral("1234.56"));
    for (int k = 1; k < kHistorySlots; ++k) {
        EXPECT_EQ(hexRowText(history.slot(k)), QString()) << k;
        EXPECT_EQ(formatPosition(history.value(k), kPoint), QStringLiteral("0.0")) << k;
    }
}

TEST(ReadingHistory, keepsTheTenNewestNewestFirst)
{
    ReadingHistory history;
    for (int i = 1; i <= 11; ++i) {
        // Lowercase hex, zero-padded to eight: 11 becomes "0000000b", which slot 0 keeps as it
        // arrived.
        const QByteArray hex = QByteArray::number(i, 16).rightJustified(8, '0');
        std::array<unsigned char, kReadingLength> chars{};
        std::copy_n(hex.begin(), kReadingLength, chars.begin());
        history.add(makeReading(chars, 0));
    }
    // The eleventh reading dropped the first: slot 9 holds the second.
    EXPECT_EQ(history.slot(9), QByteArray("   00000002"));
    EXPECT_EQ(history.slot(0), QByteArray("   0000000b"));
    // The newest value sits in slot 0, so slots hold 11 down to 2.
    for (int k = 0; k < kHistorySlots; ++k)
        EXPECT_EQ(history.value(k), 11 - k);
}

TEST(ReadingHistory, clearEmptiesEverySlot)
{
    ReadingHistory history;
    for (int i = 0; i < 4; ++i)
        history.add(readingFromText("00000064"));
    // After clear, every slot reads as empty text and zero, the same as a new history.
    history.clear();
    for (int k = 0; k < kHistorySlots; ++k) {
        EXPECT_TRUE(history.slot(k).isEmpty());
        EXPECT_EQ(formatPosition(history.value(k), kPoint), QStringLiteral("0.0"));
    }
}

} // namespace
} // namespace dravix::test
