// A simulated installation with radiometer type 3 (seven channels in each receiver) applied, and
// helpers that place calibration files into it.
#pragma once

#include "acq/calibration.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/state.h"
#include "tests/support/calibration_files.h"
#include "tests/support/sim_instrument.h"
#include <gtest/gtest.h>
#include <string>

namespace caltest {

class CalibrationTest : public ::testing::Test {
  protected:
    void SetUp() override { UseType(3); }

    void UseType(int type) {
        State.RadiometerType = type;
        ApplyRadiometerType();
    }
    void WriteClb(const ClbFile& f) { sim.writeFile("QRV/ABSCAL.CLB", ClbBytes(f)); }
    std::string Clb() const { return sim.readFile("QRV/ABSCAL.CLB"); }

    test::SimInstrument sim;
};

} // namespace caltest
