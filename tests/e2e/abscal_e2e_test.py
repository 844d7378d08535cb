"""qrvctl calibrate absolute against the simulated instrument, paced to real time.

The simulated receiver is changed after the demo installation was written, so that the
factory calibration is wrong (Gain 5 % low, Tsys 30 K low, Tn 10 % low against the truth);
the calibration with the simulated liquid-nitrogen and ambient targets must find the truth.
Radiometer type 4 repeats once, so N = 4 makes a calibration of 16 integrations.
"""

import argparse
import re
import subprocess
import sys
import unittest

from qrv_instance import QrvInstance

ARGS = None
AMBIENT_K = 293.15


class CalibrateAbsolute(unittest.TestCase):
    def setUp(self):
        self.qrv = QrvInstance(ARGS.qrv, radiometer_type=4)
        self.truth = {}
        for name, change in (("Gain", lambda v: v * 1.05), ("Tsys", lambda v: v + 30.0),
                             ("Tn", lambda v: v * 1.1)):
            for c in range(2):
                key = "receivers.1.%s.%d" % (name, c)
                value = change(float(self.qrv.control("get " + key).split()[1]))
                self.assertEqual(self.qrv.control("set %s %r" % (key, value)), "ok")
                self.truth[(name, c)] = value
        for request in ("set receivers.1.gain_drift_per_hour 0", "set targets.cold 1",
                        "set targets.ambient.temperature %r" % AMBIENT_K):
            self.assertEqual(self.qrv.control(request), "ok")

    def tearDown(self):
        self.assertEqual(self.qrv.stop(), 0)

    def test_recovers_the_receiver(self):
        command = [ARGS.qrvctl, "--link", self.qrv.host_link, "--timeout", "60",
                   "calibrate", "absolute", "--receiver", "1", "-n", "4",
                   "--hot-temp", str(AMBIENT_K), "--yes"]
        result = subprocess.run(command, capture_output=True, text=True, timeout=400)
        out = result.stdout
        self.assertEqual(result.returncode, 0, out + result.stderr)
        self.assertIn("1002 waiting for the operator", out)
        self.assertIn("1 Calibration saved!", out)
        self.assertIn("108 repetitions 1", out)
        # The comparison table: receiver, channel, Gain new / old, Tsys, Tn, Alpha.
        old = r" /\s+[\d.]+\s+"
        rows = re.findall(r"^\s+1\s+(\d)\s+([\d.]+)" + old + r"([\d.]+)" + old + r"([\d.]+)" + old +
                          r"([\d.]+) /\s+[\d.]+$", out, re.M)
        self.assertEqual(len(rows), 2, out)
        # N = 4 integrations per phase: about 0.2 K of noise on Tsys (the fast tests derive it
        # for N = 10); Tsys travels in tenths of a kelvin.
        for channel, gain, tsys, tn, alpha in rows:
            c = int(channel) - 1
            self.assertAlmostEqual(float(tsys), self.truth[("Tsys", c)], delta=1.2)
            self.assertAlmostEqual(float(gain) / self.truth[("Gain", c)], 1.0, delta=2e-3)
            self.assertAlmostEqual(float(tn) / self.truth[("Tn", c)], 1.0, delta=5e-3)
            self.assertEqual(float(alpha), 1.0)
        self.assertIn("STANDBY", self.qrv.screen_row(13))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--qrv", required=True)
    parser.add_argument("--qrvctl", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
