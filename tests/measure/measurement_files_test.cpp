// Definition files, F_NAMES.MDF and MEAS.PAR.
#include "core/state.h"
#include "measure/measurement_files.h"
#include "tests/measure/mdf_test_support.h"

namespace {

using mdftest::FileBytes;

class MeasurementFilesTest : public mdftest::MdfTest {};

TEST_F(MeasurementFilesTest, ExistsAndDelete) {
    writeMdf(1, "x");
    writeMdf(2, "y");
    // Number 3 is left out on purpose: it is the missing file for MdfExists and the gap at which
    // DeleteAllMdfs stops.
    writeMdf(4, "z");
    EXPECT_EQ(1, MdfExists(1));
    EXPECT_EQ(0, MdfExists(3));
    EXPECT_EQ(1, DeleteMdf(2));
    EXPECT_EQ(0, DeleteMdf(2));
    // File 2 is put back so that the run from 1 is unbroken up to the gap.
    writeMdf(2, "y");
    DeleteAllMdfs(); // 1, 2, then stops at the gap
    EXPECT_FALSE(sim.exists("QRV/MDF1"));
    EXPECT_FALSE(sim.exists("QRV/MDF2"));
    EXPECT_TRUE(sim.exists("QRV/MDF4"));
}

TEST_F(MeasurementFilesTest, NamesRoundTripInTheirLayout) {
    Batch.MdfCount = 2;
    std::strcpy(Batch.MdfNames[0], "first.mdf");
    std::strcpy(Batch.MdfNames[1], "");
    ASSERT_EQ(1, WriteMdfNames());
    // The count comes first, then a length and the text for each name. The length includes the
    // NUL: 9 + 1 = 10 for the first name and 1 for the empty one.
    EXPECT_EQ(FileBytes{}.i(2).i(10).text("first.mdf").i(1).text("").bytes,
              sim.readFile("QRV/F_NAMES.MDF"));
    // The batch is emptied so that what is checked next can come only from the file.
    Batch = BatchState{};
    ReadMdfNames();
    EXPECT_EQ(2, Batch.MdfCount);
    EXPECT_STREQ("first.mdf", Batch.MdfNames[0]);
    EXPECT_STREQ("", Batch.MdfNames[1]);
}

TEST_F(MeasurementFilesTest, MissingNamesFileEndsTheBatch) {
    Batch.MdfCount = 5;
    Batch.CurrentMdfIndex = 3;
    ReadMdfNames();
    EXPECT_EQ(0, Batch.MdfCount);
    EXPECT_EQ(-1, Batch.CurrentMdfIndex);
}

// More than 100 names are read as 100; a name longer than its slot keeps 99 characters and
// its NUL, and the next name is read from its own place.
TEST_F(MeasurementFilesTest, NamesBeyondTheirTablesAreClamped) {
    FileBytes f;
    f.i(150);
    // This name has no NUL in the file, so the reader has to add one itself after cutting it to 99
    // characters.
    f.i(200).bytes += std::string(200, 'n');
    for (int k = 1; k < 150; ++k)
        f.i(3).text("N" + std::to_string(k % 10));
    sim.writeFile("QRV/F_NAMES.MDF", f.bytes);
    ReadMdfNames();
    EXPECT_EQ(MDF_MAX_NAMES, Batch.MdfCount);
    EXPECT_EQ(std::string(99, 'n'), Batch.MdfNames[0]);
    EXPECT_STREQ("N1", Batch.MdfNames[1]);
    EXPECT_STREQ("N9", Batch.MdfNames[99]);

    // A negative count is taken as no names at all.
    sim.writeFile("QRV/F_NAMES.MDF", FileBytes{}.i(-4).bytes);
    ReadMdfNames();
    EXPECT_EQ(0, Batch.MdfCount);
}

TEST_F(MeasurementFilesTest, MeasurementParametersRoundTrip) {
    State.Hierarchy = 1;
    State.SlavePresent = 1;
    WriteMeasurementParameters(3, 2, 1);
    // The five words are the repetitions, the current index, the repetition count, the hierarchy
    // and the slave flag.
    EXPECT_EQ(FileBytes{}.i(3).i(2).i(1).i(1).i(1).bytes, sim.readFile("QRV/MEAS.PAR"));
    EXPECT_FALSE(sim.exists("QRV/MEAS.TMP"));
    // Both are cleared first so that the ones checked below must have been read back.
    State.Hierarchy = 0;
    State.SlavePresent = 0;
    EXPECT_EQ(1, ReadMeasurementParameters());
    EXPECT_EQ(3, Batch.BatchRepetitions);
    EXPECT_EQ(2, Batch.CurrentMdfIndex);
    EXPECT_EQ(1, Batch.BatchRepetitionCount);
    EXPECT_EQ(1, State.Hierarchy);
    EXPECT_EQ(1, State.SlavePresent);
}

// A missing or cut-off file: nothing to resume; hierarchy and slave keep their values.
TEST_F(MeasurementFilesTest, MissingOrShortParametersGiveTheIdleValues) {
    // The dash stands for no file at all and has to come first, because the second pass leaves a
    // file behind. That file has 4 of the 5 words; its fourth would set the hierarchy to 1, so a
    // hierarchy still at 5 shows that nothing of a short file is applied.
    for (const std::string& content : {std::string("-"), FileBytes{}.i(3).i(2).i(1).i(1).bytes}) {
        if (content != "-") sim.writeFile("QRV/MEAS.PAR", content);
        Batch.BatchRepetitions = 9;
        Batch.CurrentMdfIndex = 4;
        Batch.BatchRepetitionCount = 2;
        State.Hierarchy = 5;
        EXPECT_EQ(0, ReadMeasurementParameters());
        EXPECT_EQ(0, Batch.BatchRepetitions);
        EXPECT_EQ(-1, Batch.CurrentMdfIndex);
        EXPECT_EQ(0, Batch.BatchRepetitionCount);
        EXPECT_EQ(5, State.Hierarchy);
    }
}

} // namespace
