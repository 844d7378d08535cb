/*
 * Checks the binary file QRV/SENSOR.SCL: a 4-byte magic that selects the layout, then 12 or 8
 * flags, then the coefficients of nine or eight blocks, all as little-endian words. The tests
 * build files with MakeFile, read them into the global SensorScale and compare its coefficients as
 * a flat list of 20 words from CoefficientWords. A block is applied only if its flag is 1, so
 * tests that want the coefficients back must set the flags first.
 */
#include "core/config/config_files.h"
#include "core/config/sensor_scaling.h"
#include "tests/config/config_test_support.h"
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using configtest::ConfigFileTest;

// Comparing bits instead of floats lets a NaN equal itself and tells -0.0 from 0.0, which the
// float comparison cannot do.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The 20 four-byte coefficient words of a record in file order (blocks 0..8), read as bits.
std::vector<uint32_t> CoefficientWords(const SensorScaling& s) {
    // These five scales give words 0 to 9; the humidity block follows with words 10 to 13 and the
    // last three scales with 14 to 19. BlockOfWord and the word indexes in the tests depend on
    // this order.
    const LinearScale* linear[] = {&s.AmbientTarget1, &s.AirTemperature, &s.Receiver1Temp,
                                   &s.Receiver2Temp, &s.AirPressure};
    std::vector<uint32_t> words;
    for (const LinearScale* l : linear) {
        words.push_back(Bits(l->Offset));
        words.push_back(Bits(l->Scale));
    }
    words.push_back(Bits(s.Humidity.C1));
    words.push_back(Bits(s.Humidity.C2));
    words.push_back(Bits(s.Humidity.C3));
    // C4 is an integer, so it is converted rather than copied as a float; -7 becomes 0xFFFFFFF9.
    words.push_back(static_cast<uint32_t>(s.Humidity.C4));
    for (const LinearScale* l : {&s.AmbientTarget2, &s.Irr1, &s.Irr2}) {
        words.push_back(Bits(l->Offset));
        words.push_back(Bits(l->Scale));
    }
    return words;
}

// Block of each coefficient word above.
int BlockOfWord(int w) {
    // Linear blocks have two words and humidity has four. Word 9 gives block 4, words 10 to 13
    // give block 5, and word 19 gives 6 + 5 / 2 = 8.
    return w < 10 ? w / 2 : w < 14 ? 5 : 6 + (w - 14) / 2;
}

// Writes the low byte first whatever the host's byte order is, so 0x2834D9FB becomes FB D9 34 28.
void PutWord(std::string* out, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>(word >> (8 * i)));
}

// A file in either layout: magic, the flags, and the coefficient words given (all nine blocks
// for 12 flags, the first eight for 8 flags).
std::string MakeFile(uint32_t magic, const std::vector<int32_t>& flags,
                     const std::vector<uint32_t>& words) {
    std::string out;
    PutWord(&out, magic);
    for (int32_t f : flags)
        PutWord(&out, static_cast<uint32_t>(f));
    for (uint32_t w : words)
        PutWord(&out, w);
    return out;
}

// Coefficient words that differ from the initial ones everywhere.
std::vector<uint32_t> DistinctWords(int count) {
    std::vector<uint32_t> words;
    // Steps of a quarter are exact in a float, so each word is different and a swapped pair would
    // show.
    for (int i = 0; i < count; ++i)
        words.push_back(Bits(1000.0f + float(i) * 0.25f));
    // Needs a count of at least 14; the callers ask for 18 or 20.
    words[13] = 0xFFFFFF85u; // humidity c4 = -123
    return words;
}

// Compares as many words as are expected, which must not be more than the 20 that a record has.
void ExpectWords(const std::vector<uint32_t>& expected, const SensorScaling& actual) {
    const std::vector<uint32_t> words = CoefficientWords(actual);
    for (size_t w = 0; w < expected.size(); ++w)
        EXPECT_EQ(expected[w], words[w])
            << "word " << w << " (block " << BlockOfWord(int(w)) << ")";
}

TEST_F(ConfigFileTest, InitialCoefficientsAreThoseOfTheHousekeepingSensors) {
    // A new local record is examined, so the global one plays no part.
    const SensorScaling s;
    EXPECT_EQ(0.0f, s.AmbientTarget1.Offset);
    EXPECT_EQ(100.0f, s.AmbientTarget1.Scale);
    EXPECT_EQ(100.0f, s.AirTemperature.Scale);
    EXPECT_EQ(100.0f, s.Receiver1Temp.Scale);
    EXPECT_EQ(100.0f, s.Receiver2Temp.Scale);
    EXPECT_EQ(100.0f, s.AmbientTarget2.Scale);
    EXPECT_EQ(0.0f, s.AirPressure.Offset);
    EXPECT_EQ(227.0f, s.AirPressure.Scale);
    EXPECT_EQ(0.238f, s.Humidity.C1);
    EXPECT_EQ(0.0834f, s.Humidity.C2);
    EXPECT_EQ(293.0f, s.Humidity.C3);
    EXPECT_EQ(-100.0f, s.Irr1.Offset);
    EXPECT_EQ(40.0f, s.Irr1.Scale);
    EXPECT_EQ(-100.0f, s.Irr2.Offset);
    EXPECT_EQ(40.0f, s.Irr2.Scale);
}

TEST_F(ConfigFileTest, WriterUsesTheTwelveFlagLayoutWhateverTheFlags) {
    const std::vector<uint32_t> words = DistinctWords(20);
    std::vector<int32_t> flags = {0, 1, 0, 2, 0, 0, 0, 0, 0, 7, 0, -1};
    SensorScale.Flags[3] = 2;
    SensorScale.Flags[1] = 1;
    SensorScale.Flags[9] = 7;
    SensorScale.Flags[11] = -1;
    // Load the words through a file with every block enabled, then write.
    std::vector<int32_t> all(12, 1);
    // All flags are 1 here because the reader would otherwise skip blocks and leave initial values
    // in them.
    sim.writeFile("QRV/SENSOR.SCL", MakeFile(0x2834D9FBu, all, words));
    ASSERT_EQ(1, ReadSensorScaling());
    // The flags are replaced after the read. The writer must store them as they are, even 7 and
    // -1, and must still write the coefficients of blocks whose flag is 0.
    for (int i = 0; i < 12; ++i)
        SensorScale.Flags[i] = flags[size_t(i)];
    ASSERT_EQ(1, WriteSensorScaling());
    EXPECT_EQ(MakeFile(0x2834D9FBu, flags, words), sim.readFile("QRV/SENSOR.SCL"));
    EXPECT_EQ(132u, sim.readFile("QRV/SENSOR.SCL").size());
}

TEST_F(ConfigFileTest, WrittenScalingReadsBackBitForBit) {
    SensorScaling& s = SensorScale;
    // Without these nine flags the values would be written but not applied on reading.
    for (int k = 0; k < 9; ++k)
        s.Flags[k] = 1;
    // Selects no block, yet its value must survive as well.
    s.Flags[10] = 5;
    s.AmbientTarget1 = {-0.0f, 1.0e-40f}; // negative zero and a subnormal
    s.AirTemperature = {std::numeric_limits<float>::max(), -3.25f};
    s.Receiver1Temp = {FromBits(0x7FC12345u), 0.1f}; // a NaN with a payload
    s.Receiver2Temp = {1.5f, -2.5f};
    s.AirPressure = {0.125f, 226.9f};
    s.Humidity = {0.2381f, 0.08341f, 293.5f, -7};
    s.AmbientTarget2 = {3.0f, 99.9f};
    s.Irr1 = {-101.0f, 41.0f};
    s.Irr2 = {-102.0f, 42.0f};
    const SensorScaling written = s;
    ASSERT_EQ(1, WriteSensorScaling());
    // Clears the record so that the values compared below can only come from the file.
    SensorScale = SensorScaling{};
    ASSERT_EQ(1, ReadSensorScaling());
    EXPECT_EQ(CoefficientWords(written), CoefficientWords(SensorScale));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(written.Flags[i], SensorScale.Flags[i]) << i;
}

TEST_F(ConfigFileTest, FlagsSelectTheBlocksThatAreApplied) {
    // Block 4, the air pressure, has the flag 2: any value other than 1 leaves the block alone,
    // but the flag itself is still stored.
    const std::vector<int32_t> flags = {1, 0, 1, 0, 2, 1, 0, 1, 0, 1, 1, 1};
    const std::vector<uint32_t> words = DistinctWords(20);
    sim.writeFile("QRV/SENSOR.SCL", MakeFile(0x2834D9FBu, flags, words));
    ASSERT_EQ(1, ReadSensorScaling());
    // Blocks that are not selected must keep the initial coefficients, so the expectation starts
    // there.
    std::vector<uint32_t> expected = CoefficientWords(SensorScaling{});
    for (int w = 0; w < 20; ++w)
        if (flags[size_t(BlockOfWord(w))] == 1) expected[size_t(w)] = words[size_t(w)];
    ExpectWords(expected, SensorScale);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(flags[size_t(i)], SensorScale.Flags[i]);
}

TEST_F(ConfigFileTest, EightFlagLayoutLeavesIrr2Unchanged) {
    const std::vector<int32_t> flags(8, 1);
    const std::vector<uint32_t> words = DistinctWords(18);
    const std::string file = MakeFile(0x2834D9FAu, flags, words);
    // 4 bytes of magic, 8 flags and 18 words: 4 + 32 + 72 = 108.
    ASSERT_EQ(108u, file.size());
    sim.writeFile("QRV/SENSOR.SCL", file);
    SensorScale.Flags[8] = 1; // would select block 8 if the layout had one
    ASSERT_EQ(1, ReadSensorScaling());
    std::vector<uint32_t> expected = words;
    // The last two words are the initial offset and scale of Irr2, which this layout does not
    // hold.
    expected.push_back(Bits(-100.0f));
    expected.push_back(Bits(40.0f));
    ExpectWords(expected, SensorScale);
}

TEST_F(ConfigFileTest, MissingOrForeignScalingFileChangesNothing) {
    EXPECT_EQ(0, ReadSensorScaling());
    // Only the magic is wrong, one above that of the twelve-flag layout; the rest is well formed,
    // so the magic alone must cause the refusal.
    std::string file = MakeFile(0x2834D9FCu, std::vector<int32_t>(12, 1), DistinctWords(20));
    sim.writeFile("QRV/SENSOR.SCL", file);
    EXPECT_EQ(0, ReadSensorScaling());
    ExpectWords(CoefficientWords(SensorScaling{}), SensorScale);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(0, SensorScale.Flags[i]);
}

// Cut after every byte count, in both layouts: whole words inside the file are read, a word
// cut short and everything after it keep their previous values.
TEST_F(ConfigFileTest, ScalingFileTruncatedAtEveryLengthKeepsUnreadFields) {
    for (const bool twelve : {true, false}) {
        const int flagCount = twelve ? 12 : 8;
        const int wordCount = twelve ? 20 : 18;
        const std::vector<int32_t> flags(size_t(flagCount), 1);
        const std::vector<uint32_t> words = DistinctWords(wordCount);
        const std::string file = MakeFile(twelve ? 0x2834D9FBu : 0x2834D9FAu, flags, words);
        for (size_t length = 0; length <= file.size(); ++length) {
            SCOPED_TRACE(std::string(twelve ? "12" : "8") + " flags, length " +
                         std::to_string(length));
            sim.writeFile("QRV/SENSOR.SCL", file.substr(0, length));
            SensorScale = SensorScaling{};
            // The flags in the file are 1 too, so which blocks are selected does not depend on
            // where the cut falls.
            for (int i = 0; i < 12; ++i)
                SensorScale.Flags[i] = 1;
            // Success needs only the four bytes of the magic; a file cut right behind it returns 1
            // without changing a field.
            EXPECT_EQ(length >= 4 ? 1 : 0, ReadSensorScaling());
            std::vector<uint32_t> expected = CoefficientWords(SensorScaling{});
            // A word counts only when its last byte is in the file. With 12 flags the first word
            // needs 4 + 48 + 4 = 56 bytes, so at length 55 it keeps its initial value; with 8
            // flags it needs 40.
            for (int w = 0; w < wordCount; ++w)
                if (length >= size_t(4 + 4 * flagCount + 4 * (w + 1)))
                    expected[size_t(w)] = words[size_t(w)];
            ExpectWords(expected, SensorScale);
            // Leaves both loops at the first failing length, as the longer files would mostly
            // repeat the same report.
            if (HasFailure()) return;
        }
    }
}

} // namespace
