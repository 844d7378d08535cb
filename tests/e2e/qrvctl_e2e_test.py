"""qrvctl against the instrument program on the simulator, over RFC 2217 (either cable) or
the pseudo-terminal the simulator offers for the two-wire cable (the local serial port)."""

import argparse
import datetime
import json
import re
import subprocess
import sys
import time
import unittest

from qrv_instance import RECEIVER_1, RECEIVER_2, QrvInstance, assertFrequencies

ARGS = None
LAG = 3  # seconds the instrument's time may trail its clock


class QrvctlAgainstInstrument(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.qrv = QrvInstance(ARGS.qrv, cable=ARGS.cable, host_link=ARGS.host_link)

    @classmethod
    def tearDownClass(cls):
        status = cls.qrv.stop()
        if status != 0:
            raise AssertionError("qrv ended with status %s" % status)

    def qrvctl(self, *args, expect=0, timeout="60", stderr=False):
        # The instrument may still be starting up: a generous time-out for the first command.
        command = [ARGS.qrvctl, "--link", self.qrv.host_link, "--cable", ARGS.cable,
                   "--timeout", timeout] + list(args)
        result = subprocess.run(command, capture_output=True, text=True, timeout=180)
        self.assertEqual(result.returncode, expect,
                         "qrvctl %s: %s%s" % (" ".join(args), result.stdout, result.stderr))
        return (result.stdout, result.stderr) if stderr else result.stdout

    def assertTimeNow(self, value, before, after):
        # The clock, read through the control channel around the exchange; the instrument's
        # time is refreshed by its once-a-second housekeeping and may trail it a little.
        self.assertGreaterEqual(value, before - LAG)
        self.assertLessEqual(value, after + 1)

    def time_until(self, condition, timeout=30.0):
        """Reads the instrument's time until `condition` holds for it; the last reading."""
        deadline = time.monotonic() + timeout
        while True:
            reply = json.loads(self.qrvctl("time", "--json"))
            if condition(reply) or time.monotonic() > deadline:
                return reply

    def test_1_time(self):
        self.qrvctl("time")  # waits out the start-up
        self.assertIn("Serial Cable: %s Wire" % ("6" if ARGS.cable == "six" else "2"),
                      self.qrv.screen_row(3))
        before = self.qrv.instrument_time()
        reply = json.loads(self.qrvctl("time", "--json"))
        after = self.qrv.instrument_time()
        self.assertTimeNow(reply["CurrentTime"], before, after)
        self.assertRegex(reply["CurrentTimeUtc"], r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        text = self.qrvctl("time")
        self.assertRegex(text, r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(\d+\)\n$")

    def test_2_status(self):
        before = self.qrv.instrument_time()
        status = json.loads(self.qrvctl("status", "--json"))
        after = self.qrv.instrument_time()
        self.assertEqual(status["RadiometerType"], 3)
        self.assertEqual(status["ProgramVersion"], 8.3)
        self.assertEqual(status["ProgramBuild"], 13)
        self.assertEqual(status["ReceiversPresent"], 3)  # type 3 has both receivers
        self.assertTimeNow(status["CurrentTime"], before, after)
        self.assertEqual(list(status["HardwareConfig"].values()), self.qrv.hardware_config())
        assertFrequencies(self, status["Receiver1Frequencies"], RECEIVER_1)
        assertFrequencies(self, status["Receiver2Frequencies"], RECEIVER_2)
        text = self.qrvctl("status")
        self.assertIn("RadiometerType: 3\n", text)
        self.assertIn("HardwareConfig.SwitchDelayMs: 40\n", text)

    def test_3_raw(self):
        before = self.qrv.instrument_time()
        reply = self.qrvctl("raw", "A", "3").split()
        after = self.qrv.instrument_time()
        self.assertEqual(len(reply), 4, reply)
        self.assertTimeNow(int.from_bytes(bytes(int(b, 16) for b in reply), "little"),
                           before, after)
        # A command the instrument does not know gets no reply and disturbs nothing.
        self.assertEqual(self.qrvctl("raw", "P", "1"), "")
        self.assertEqual(len(self.qrvctl("raw", "A", "3").split()), 4)
        # The status block as raw bytes is what the decoder took.
        raw = self.qrvctl("raw", "B", "2", "--json")
        self.assertEqual(json.loads(raw)["reply"][0], 3)

    def test_4_set_time(self):
        # 2030-06-15 12:00:00 is 929 448 000 s after 2001-01-01. The new time shows once the
        # housekeeping has read the clock again.
        self.qrvctl("set-time", "2030-06-15", "12:00:00")
        reply = self.time_until(lambda r: r["CurrentTime"] >= 929448000)
        self.assertGreaterEqual(reply["CurrentTime"], 929448000)
        self.assertLessEqual(reply["CurrentTime"], 929448000 + 30)
        self.assertTrue(reply["CurrentTimeUtc"].startswith("2030-06-15 12:0"), reply)
        # Without a date the host's clock is taken.
        self.qrvctl("set-time")
        reply = self.time_until(lambda r: not r["CurrentTimeUtc"].startswith("2030"))
        host_now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        instrument = datetime.datetime.fromisoformat(reply["CurrentTimeUtc"])
        self.assertLess(abs((instrument - host_now).total_seconds()), 10)

    def test_5_baud(self):
        if ARGS.cable == "two":
            # The two-wire link always runs at 115200; the rate is only stored.
            self.assertIn("stays at 115200", self.qrvctl("baud", "9600"))
            self.assertEqual(len(self.qrvctl("raw", "A", "3").split()), 4)
            return
        self.qrvctl("baud", "57600")
        try:
            self.assertEqual(len(self.qrvctl("--baud", "57600", "raw", "A", "3").split()), 4)
            # At the old rate the bytes no longer pass.
            self.qrvctl("--baud", "115200", "raw", "A", "3", expect=1, timeout="5")
        finally:
            # Back on the handshake lines alone, so that no later test finds the rate changed.
            self.qrvctl("--baud", "57600", "baud", "115200", "--lines")
        self.assertEqual(len(self.qrvctl("raw", "A", "3").split()), 4)

    def test_6_damaged_bytes(self):
        """Bytes damaged on the line: the checksums catch them and the frames are repeated."""
        if ARGS.cable == "two":
            self.skipTest("a damaged answer byte of the two-wire link cannot be recovered")
        damaged_before = int(self.qrv.control("get host_link.damaged_bytes").split()[1])
        self.assertTrue(self.qrv.control("set faults.line_errors 0.02").startswith("ok"))
        refused = 0
        try:
            for _ in range(30):
                before = self.qrv.instrument_time()
                out, err = self.qrvctl("time", "--json", "--link-stats", stderr=True)
                reply = json.loads(out)
                after = self.qrv.instrument_time()
                # Repeated frames keep the instrument in its link code for a while, and its
                # time trails its clock further.
                self.assertGreaterEqual(reply["CurrentTime"], before - 30)
                self.assertLessEqual(reply["CurrentTime"], after + 1)
                stats = re.search(r"link: (\d+) frames refused by the instrument, (\d+) by qrvctl",
                                  err)
                self.assertIsNotNone(stats, err)
                refused += int(stats.group(1)) + int(stats.group(2))
        finally:
            self.qrv.control("set faults.line_errors 0")
        damaged = int(self.qrv.control("get host_link.damaged_bytes").split()[1]) - damaged_before
        # Bytes were damaged, and the frames they hit were refused and sent again.
        self.assertGreater(damaged, 0)
        self.assertGreater(refused, 0)

    def test_7_gps(self):
        """A receiver attached while the instrument runs: CA finds the position and satellites
        and leaves the receiver sending its time, which C9 then reads."""
        self.assertTrue(self.qrv.control("set peripherals.gps 1").startswith("ok"))
        try:
            # The receiver's power-on output has no ZDA: C9 gets no reply within the time-out.
            first = json.loads(self.qrvctl("gps", "--json", timeout="6"))
            self.assertIsNone(first["time"])
            self.assertEqual(first["position"], "position read")
            # The status block carries the position only for a receiver found at start-up.
            self.assertIsNone(first["latitude"])
            self.assertEqual([s["prn"] for s in first["satellites"]],
                             [2, 5, 7, 9, 13, 15, 18, 21, 26, 29])
            second = json.loads(self.qrvctl("gps", "--json", timeout="8"))
            utc = datetime.datetime.strptime(second["time"], "%Y-%m-%d %H:%M:%S")
            now = datetime.datetime(2001, 1, 1) + datetime.timedelta(
                seconds=self.qrv.instrument_time())
            self.assertLess(abs((utc - now).total_seconds()), 10)
        finally:
            self.qrv.control("set peripherals.gps 0")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--qrv", required=True)
    parser.add_argument("--qrvctl", required=True)
    parser.add_argument("--cable", choices=("six", "two"), default="six")
    parser.add_argument("--host-link", default="rfc2217://127.0.0.1:0")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
