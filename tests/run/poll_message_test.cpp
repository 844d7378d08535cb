// The data poll (A2, A4) byte for byte, read back with the host library's decoder: the short
// replies while an axis moves or a position waits for acknowledgement, the standby poll, the
// definition summary, the block masks and file-period information, the scaling, the slave's
// shorter message, and what a poll clears.
#include "acq/integration.h"
#include "calib/calibrations.h"
#include "core/config/hardware_config.h"
#include "datafiles/storage.h"
#include "devices/positioner.h"
#include "devices/sensors.h"
#include "host/poll_message.h"
#include "measure/measurement_definition.h"
#include "measure/measurement_files.h"
#include "measure/run_control.h"
#include "measure/run_records.h"
#include "tests/hostlink/link_bench.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

using hostlink_test::Command;
using hostlink_test::LinkBench;
using test::Bytes;

// Checks the reply to a data poll at both ends: the raw bytes the instrument sends and the values
// the host's decoder makes of them. PollBench fixes the time and a receiver layout of two plus one
// channels. A test sets the global records and flags, and poll sends the command, lets the
// instrument serve it and returns the one message that came back. Polling changes those globals,
// since sent blocks and reported events are cleared, so the number and order of polls matter
// within a test.
constexpr InstrumentTime NOW = 819267200;

struct PollBench : LinkBench {
    PollBench() : LinkBench(test::Cable::SixWire) {
        State.CurrentTime = NOW;
        State.ChannelCountRx1 = 2;
        State.ChannelCountRx2 = 1;
        State.DistinctChannelCount = 3;
        for (int i = 0; i < 3; ++i)
            State.SortedChannelIndex[i] = i;
        HwConfig.RainSensorReadout = 2; // the rain input of the board: dry
        // Nothing new from the periodic sensors.
        Sensors.ReceiverTempsSent = 1;
        Sensors.MeteoValuesSent = 1;
        // The decoder's context has to repeat the channel counts given to State above; otherwise
        // it would expect a different number of values in the blocks.
        context.receiver1Channels = 2;
        context.receiver2Channels = 1;
        context.dataChannels = 3;
    }
    Bytes poll(char sub = '2') {
        // Replies to earlier polls are dropped, so the count below refers to this poll alone.
        peer.frames.clear();
        peer.sendData(Command('A', sub));
        EXPECT_TRUE(serve());
        const auto messages = peer.segmentedMessages();
        EXPECT_EQ(messages.size(), 1u);
        // A missing reply is already recorded as a failure; the empty result avoids indexing an
        // empty list.
        return messages.empty() ? Bytes{} : messages[0];
    }
    qrvhost::PollMessage decoded(char sub = '2') {
        const Bytes reply = poll(sub);
        return qrvhost::DecodePollMessage(reply, context);
    }
    qrvhost::PollContext context;
};

using test::Int16At;
using test::Uint16At;

TEST(PollMessage, WhileTheElevationMovesAPollIsFiveBytes) {
    PollBench bench;
    Positioner.MotionFlags = MOTION_ELEVATION;
    Positioner.ReportedElevation = 4512;
    // The first byte is AckWait and the second the motion flags. 0xA0, 0x11 is 0x11A0 with the low
    // byte first, which is 4512, the reported elevation unchanged.
    EXPECT_EQ(bench.poll(), (Bytes{0, 0x01, 0xA0, 0x11, 0}));
}

TEST(PollMessage, AMoveThatWaitsForTheHostSendsOnlyItsTarget) {
    PollBench bench;
    Positioner.AckWait = 1;
    Positioner.RequestedElevation = 30.0f;
    Positioner.RequestedAzimuth = 180.0f;
    // Angles travel as degrees times 50, low byte first: 30 * 50 = 1500 = 0x05DC and 180 * 50 =
    // 9000 = 0x2328. The leading 1 is AckWait.
    EXPECT_EQ(bench.poll(), (Bytes{1, 0xDC, 0x05, 0x28, 0x23}));
    // Sending the target uses up the wait, so the following poll is no longer this short reply.
    EXPECT_EQ(Positioner.AckWait, 0);
}

TEST(PollMessage, TheStandbyPollCarriesTheStateAndNoBlocks) {
    PollBench bench;
    Positioner.CurrentElevation = 90.0f;
    RunControl.StartTime = NOW - 5;
    const Bytes reply = bench.poll();
    // AckWait, motion, track phase, time, definition flag, housekeeping flags, three angles,
    // activity, calibration events, start time, mode, new-records mask.
    EXPECT_EQ(reply.size(), 24u);
    const qrvhost::PollMessage m = qrvhost::DecodePollMessage(reply, bench.context);
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(m.time, uint32_t(NOW));
    EXPECT_FALSE(m.definition);
    EXPECT_EQ(m.housekeepingFlags, 0);
    EXPECT_DOUBLE_EQ(m.elevation, 90.0);
    EXPECT_EQ(*m.calibrationEvents, 0);
    EXPECT_EQ(*m.startTime, NOW - 5);
    EXPECT_EQ(m.operatingMode, 0);
    EXPECT_EQ(m.newRecords, 0);
}

TEST(PollMessage, TemperaturesAndPressuresTravelScaledAndTruncated) {
    PollBench bench;
    Mdf.ScanMode = SCAN_CONSTANT_ANGLE;
    RunRecords.Brightness.Tb[0] = 300.0f;
    RunRecords.Brightness.Tb[1] = 290.456f;
    RunRecords.Meteo.Pressure = 1013.2f;
    RunRecords.Meteo.AirTemperature = 300.0f;
    RunControl.NewRecordsMask = RECORD_BRIGHTNESS | RECORD_METEO;
    const Bytes reply = bench.poll();
    // After the 24 bytes of the state: the two block masks, then the brightness block (time,
    // rain flag, three temperatures, packed angle), then the meteorological block.
    EXPECT_EQ(Int16At(reply, 33), 30000);
    // 290.456 times 100 is 29045.6; the fraction is cut off, where rounding would give 29046.
    EXPECT_EQ(Int16At(reply, 35), 29045);
    // The brightness block begins at 24 + 4 = 28 and takes 15 bytes: time 4, rain flag 1,
    // temperatures 6, angle 4. The meteorological block therefore begins at 43.
    const size_t meteo = 28 + 4 + 1 + 6 + 4;
    // Pressure is scaled by 50, not by 100 like the temperatures: 1013.2 * 50 = 50660 fits an
    // unsigned 16-bit value, while 101320 would not. Read as a signed value it would come out
    // negative.
    EXPECT_EQ(Uint16At(reply, meteo + 6), 50660);
    EXPECT_EQ(Int16At(reply, meteo + 8), 30000);
    const qrvhost::PollMessage m = qrvhost::DecodePollMessage(reply, bench.context);
    EXPECT_DOUBLE_EQ(m.brightness->temperatures[0], 300.0);
    EXPECT_DOUBLE_EQ(m.meteoBlock->pressure, 1013.2);
}

TEST(PollMessage, FilePeriodInformationComesWithTheFirstBlocksOfAPeriodAndWithAFullPoll) {
    PollBench bench;
    Mdf.TerminationMode = 1;
    Mdf.FilePeriod = 3600;
    RunControl.FilePeriodIndex = NOW / 3600;
    RunControl.StartTime = NOW - 100;
    std::strcpy(DataFiles.CurrentFileName, "26121806");
    RunControl.NewRecordsMask = RECORD_BRIGHTNESS;
    EXPECT_FALSE(bench.decoded('2').filePeriod) << "no period began";
    // The mask is set again because the poll before it cleared the bit.
    RunControl.NewRecordsMask = RECORD_BRIGHTNESS;
    const qrvhost::PollMessage full = bench.decoded('4');
    ASSERT_TRUE(full.filePeriod);
    // The integer division cuts to the whole hour: 819267200 / 3600 = 227574, times 3600 is
    // 819266400. The period began 800 seconds before NOW and the next begins 2800 seconds after
    // it.
    EXPECT_EQ(full.filePeriod->periodStart, NOW / 3600 * 3600);
    EXPECT_EQ(full.filePeriod->measurementStart, NOW - 100);
    EXPECT_EQ(full.filePeriod->nextPeriodStart, NOW / 3600 * 3600 + 3600);
    EXPECT_EQ(full.filePeriod->baseName, "26121806");
    EXPECT_EQ(*full.blockMaskA, 0xFFFF); // sent as it was before the block cleared its bit

    BeginDataFiles(); // a new period
    EXPECT_FALSE(bench.decoded('2').filePeriod) << "no block yet: nothing to say";
    RunControl.NewRecordsMask = RECORD_HOUSEKEEPING;
    // The news of a new period survived the poll without blocks. This first poll with a block uses
    // it up, so the same poll repeated below comes without it.
    EXPECT_TRUE(bench.decoded('2').filePeriod);
    RunControl.NewRecordsMask = RECORD_HOUSEKEEPING;
    EXPECT_FALSE(bench.decoded('2').filePeriod);
}

TEST(PollMessage, TheDefinitionSummaryComesOncePerDefinitionAndWithEveryFullPoll) {
    PollBench bench;
    // With MdfStartCount at 0 there is nothing to describe, and even the full poll leaves the
    // summary out.
    EXPECT_FALSE(bench.decoded('4').definition) << "no definition started";
    Mdf.Products[PRODUCT_BRT] = 3;
    Mdf.IntegrationTimes[PRODUCT_BRT] = 7;
    Mdf.Products[PRODUCT_TPB] = 4;
    Mdf.IntegrationTimes[PRODUCT_TPB] = 300;
    Mdf.StoreData = 1;
    Mdf.SkyTipAngleCount = 2;
    Mdf.SkyTipAngles[1] = 30.0f;
    Mdf.RetrievalCount = 1;
    std::strcpy(Mdf.RetrievalNames[0], "IWV");
    Mdf.BlScanAngleCount = 1;
    RunControl.MdfCount = 2;
    RunControl.MdfStartCount = 1;
    Batch.CurrentMdfIndex = 1;
    RunControl.NextSkyTip = NOW + 600;
    const qrvhost::PollMessage first = bench.decoded('2');
    // The assertion has to come before the summary is dereferenced, and the poll is kept in a
    // named variable because d refers into it.
    ASSERT_TRUE(first.definition);
    const qrvhost::DefinitionSummary& d = *first.definition;
    EXPECT_EQ(d.products[12], 3);
    EXPECT_EQ(d.batchLength, 2);
    // The index in Batch counts from 0 and the number sent to the host from 1, so index 1 is
    // reported as 2.
    EXPECT_EQ(d.definitionNumber, 2);
    EXPECT_EQ(d.options, 0x50); // UtcFlag and StoreData
    // The first angle was not set above and is still 0; the count of 2 decides how many are sent,
    // not their values.
    EXPECT_EQ(d.skyTipAngles, (std::vector<float>{0.0f, 30.0f}));
    EXPECT_EQ(d.nextSkyTip, NOW + 600);
    EXPECT_EQ(d.retrievals, std::vector<std::string>{"IWV"});
    EXPECT_EQ(d.blAngles.size(), 1u);
    // The list follows the product numbers, not the order in which the test set them: 8 comes
    // before 12, and products without an entry are missing from it.
    const std::vector<std::pair<int, int>> times = {{8, 300}, {12, 7}};
    EXPECT_EQ(d.integrationTimes, times);
    // The poll that carried the summary marks it as sent. Only the full poll repeats it for the
    // same definition.
    EXPECT_FALSE(bench.decoded('2').definition);
    EXPECT_TRUE(bench.decoded('4').definition);
}

TEST(PollMessage, SentBlocksAreClearedAndTheActivityFlagsCarryBothTippingResults) {
    PollBench bench;
    RunControl.NewRecordsMask = RECORD_BRIGHTNESS | RECORD_HOUSEKEEPING;
    RunControl.HostPendingMask = RECORD_BRIGHTNESS | RECORD_HOUSEKEEPING | RECORD_METEO;
    RunControl.BlockMaskB = 0xFFFF;
    // Two results share this value: 2 in the low byte and 3 in the next one.
    CalActivity.SkyTipResult = 2 + 256 * 3;
    CalActivity.RelativeCalibrationActive = 1;
    RunControl.NoiseCalDone = 1;
    RunControl.LastNoiseCal = NOW - 1;
    RunControl.NextNoiseCal = NOW + 599;
    const qrvhost::PollMessage m = bench.decoded('2');
    // The 1 is the active relative calibration. The low result is shifted by two bits, 2 * 4 = 8,
    // and the high one by four, 3 * 16 = 48.
    EXPECT_EQ(m.activityFlags, 1 + 8 + 48);
    EXPECT_EQ(m.noiseCal->next, NOW + 599);
    EXPECT_FALSE(m.relCal);
    // The host receives the mask as it stood before this poll; the bits of the two sent blocks are
    // taken out afterwards.
    EXPECT_EQ(*m.blockMaskB, 0xFFFF);
    // Only what was actually sent is taken off the pending mask, so the meteorological block,
    // which had no new record, stays pending.
    EXPECT_EQ(RunControl.HostPendingMask, RECORD_METEO);
    EXPECT_EQ(RunControl.BlockMaskB, 0xFFFF & ~(RECORD_BRIGHTNESS | RECORD_HOUSEKEEPING));
    EXPECT_EQ(RunControl.NewRecordsMask, 0);
    // A finished result is reported once and then reset, and so is the flag of the noise
    // calibration.
    EXPECT_EQ(CalActivity.SkyTipResult, 0);
    EXPECT_EQ(RunControl.NoiseCalDone, 0);
    const qrvhost::PollMessage next = bench.decoded('2');
    EXPECT_EQ(next.newRecords, 0);
    EXPECT_EQ(*next.calibrationEvents, 0);
    // A tipping that runs stays reported as running.
    CalActivity.SkyTipResult = 1;
    // The mask 0x3C covers both result fields; a running tipping, 1, appears as 1 * 4 = 4.
    EXPECT_EQ(bench.decoded('2').activityFlags & 0x3C, 4);
    EXPECT_EQ(CalActivity.SkyTipResult, 1);
}

TEST(PollMessage, ASlaveLeavesOutTheMastersParts) {
    PollBench bench;
    State.Hierarchy = 1;
    // The role must be told to the decoder, because a slave's message lacks the leading AckWait
    // byte and all later positions shift.
    bench.context.role = qrvhost::InstrumentRole::Slave;
    Positioner.AckWait = 1; // not the slave's business
    RunControl.MdfStartCount = 3;
    // The meteorological data is offered twice, as a record and as a part of the level-zero block,
    // and a slave has to leave out both.
    RunControl.NewRecordsMask = RECORD_HOUSEKEEPING | RECORD_METEO | RECORD_DETECTOR_VOLTAGES;
    Integration.Level0Flags = LEVEL0_GAIN | LEVEL0_METEO;
    RunRecords.Housekeeping.Mask = 0x22;
    const Bytes reply = bench.poll();
    EXPECT_EQ(reply.at(0), 0) << "the message begins with the motion flags";
    const qrvhost::PollMessage m = qrvhost::DecodePollMessage(reply, bench.context);
    EXPECT_FALSE(m.ackWait);
    EXPECT_FALSE(m.definition);
    EXPECT_FALSE(m.calibrationEvents);
    EXPECT_FALSE(m.blockMaskA);
    EXPECT_TRUE(m.housekeeping);
    EXPECT_FALSE(m.meteoBlock);
    ASSERT_TRUE(m.detectorVoltages);
    // One gain for each of the 2 + 1 channels.
    EXPECT_EQ(m.detectorVoltages->gain.size(), 3u);
    EXPECT_FALSE(m.detectorVoltages->airTemperature);
}

TEST(PollMessage, TheLevelZeroBlockOfAMasterCarriesWhatItsFlagsSay) {
    PollBench bench;
    Integration.Level0Flags = LEVEL0_TSYS | LEVEL0_METEO | LEVEL0_IRR;
    Integration.Level0Voltages[1][0] = 1.25f;
    // These blocks are announced in NewDataBits and not through NewRecordsMask, which the other
    // tests set; the poll clears the bit once the block is sent.
    Integration.NewDataBits = NEW_DATA_DETECTOR_VOLTAGES; // announced by the integration
    State.IrrCount = 1;
    // The number of infrared values has to agree on both sides, like the channel counts.
    bench.context.irrCount = 1;
    RunRecords.Infrared.Temperatures[0] = -20.5f;
    Sensors.MetPressure = 1013.2f;
    const qrvhost::PollMessage m = bench.decoded('2');
    ASSERT_TRUE(m.detectorVoltages);
    // The first index of Level0Voltages selects the receiver, so [1][0] arrives as the first
    // voltage of receiver 2.
    EXPECT_DOUBLE_EQ(m.detectorVoltages->voltages2[0], 1.25);
    EXPECT_EQ(m.detectorVoltages->tsys.size(), 3u);
    EXPECT_DOUBLE_EQ(*m.detectorVoltages->pressure, 1013.2);
    EXPECT_EQ(m.detectorVoltages->irr, std::vector<double>{-20.5});
    EXPECT_EQ(Integration.NewDataBits, 0);
}

} // namespace
