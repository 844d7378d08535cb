// The host's reading of the data poll on its own: the context from the status block, the packed
// angles, and messages that are cut short, too long or of the other role.
#include "host/link_error.h"
#include "host/poll_message.h"
#include <gtest/gtest.h>

namespace {

using qrvhost::Bytes;

TEST(PollDecoder, TheContextCountsEachFrequencyOnceInAscendingOrder) {
    qrvhost::StatusBlock status;
    status.receiver1Frequencies = {23.84, 22.24};
    status.receiver2Frequencies = {22.2405, 51.26};
    status.irrWavelengths = {10.5};
    const auto c = qrvhost::PollContextFromStatus(status, qrvhost::InstrumentRole::Slave);
    EXPECT_EQ(c.dataChannels, 3);
    EXPECT_EQ(c.dataChannelFrequencies, (std::vector<double>{22.24, 23.84, 51.26}));
    EXPECT_EQ(c.receiver1Channels + c.receiver2Channels, 4);
    EXPECT_EQ(c.irrCount, 1);
    EXPECT_EQ(c.role, qrvhost::InstrumentRole::Slave);
}

TEST(PollDecoder, PackedAnglesUnpack) {
    struct Case {
        float packed;
        double elevation, azimuth;
    };
    for (const Case& c : {Case{180030.0f, 30.0, 180.0}, Case{-5.0f, -5.0, 0.0},
                          Case{90060.0f, 60.0, 90.0}, Case{90.0f, 90.0, 0.0}}) {
        double e = 0, a = 0;
        qrvhost::UnpackAngles(c.packed, &e, &a);
        EXPECT_NEAR(e, c.elevation, 1e-6) << c.packed;
        EXPECT_NEAR(a, c.azimuth, 1e-6) << c.packed;
    }
}

// The standby message of a master: nothing moving, no definition, no blocks.
Bytes StandbyMessage() {
    Bytes b = {0, 0, 0, 1, 2, 3, 4, 0, 0};
    b.insert(b.end(), 6, 0); // three angles
    b.push_back(0);          // activity
    b.push_back(0);          // calibration events
    b.insert(b.end(), 4, 0); // start time
    b.push_back(1);          // mode
    b.insert(b.end(), 2, 0); // new records
    return b;
}

TEST(PollDecoder, MessagesOutOfTheirLayoutAreRefused) {
    qrvhost::PollContext master;
    EXPECT_EQ(qrvhost::DecodePollMessage(StandbyMessage(), master).operatingMode, 1);
    Bytes longer = StandbyMessage();
    longer.push_back(0);
    Bytes blocksMissing = StandbyMessage();
    blocksMissing[blocksMissing.size() - 2] = 0x20; // announces a brightness block
    Bytes cut = StandbyMessage();
    cut.resize(10);
    for (const Bytes& bad : {longer, blocksMissing, cut, Bytes{}}) {
        qrvhost::PollContext c;
        EXPECT_THROW(qrvhost::DecodePollMessage(bad, c), qrvhost::DecodeError) << bad.size();
    }
    // Read as a slave's, the master's message has bytes left over.
    qrvhost::PollContext slave;
    slave.role = qrvhost::InstrumentRole::Slave;
    EXPECT_THROW(qrvhost::DecodePollMessage(StandbyMessage(), slave), qrvhost::DecodeError);
}

TEST(PollDecoder, AMovingAxisEndsTheMessageAfterTheTrackPhase) {
    qrvhost::PollContext c;
    const auto m = qrvhost::DecodePollMessage(Bytes{0, 0x05, 0x94, 0x11, 0x28, 0x23, 0}, c);
    EXPECT_FALSE(m.complete);
    EXPECT_DOUBLE_EQ(*m.movingElevation, 45.0);
    EXPECT_DOUBLE_EQ(*m.movingAzimuth, 180.0);
}

} // namespace
