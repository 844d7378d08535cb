"""A pyserial host (no code of the host library) gets correct A3 and B2 replies from the
instrument program on the simulator."""

import argparse
import struct
import sys
import unittest

import pyserial_host
from qrv_instance import RECEIVER_1, RECEIVER_2, QrvInstance, assertFrequencies

ARGS = None
LAG = 3  # seconds the instrument's time (refreshed once a second) may trail its clock


def decode_status_block(block):
    """Walks the status block field by field; returns the fields checked by the test."""
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from("<" + fmt, block, at)
        at += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    fields = {}
    fields["RadiometerType"], _, _, irr_motor = take("BBBB")
    if irr_motor == 1:
        take("B")
    take("i")
    fields["ClockResponding"], fields["ReceiversPresent"] = take("BB")
    fields["CurrentTime"] = take("I")
    name_length = take("B")
    fields["RadiometerName"] = block[at:at + name_length].split(b"\0")[0].decode("latin-1")
    at += name_length
    fields["ProgramVersion"], fields["ProgramBuild"] = take("hB")
    if take("B") == 1:
        take("ff")
    take("BBBB")
    if fields["RadiometerType"] == 10:
        take("B")
    if irr_motor:
        take("B")
    take("B")
    take("hhh")
    if take("B"):
        take("h")
    take("hhI")
    take("hHhhh")
    take("i")
    take("hhh")
    fields["HardwareConfig"] = list(take("22B"))
    take("7h")
    for key in ("Receiver1", "Receiver2", "Irr"):
        n = take("B")
        fields[key] = [v / 100 for v in struct.unpack_from("<%dh" % n, block, at)]
        at += 2 * n
    fields["left over"] = len(block) - at
    return fields


class PyserialHost(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.qrv = QrvInstance(ARGS.qrv, cable=ARGS.cable)
        cls.port, lines = pyserial_host.open_port("rfc2217://127.0.0.1:%d" % cls.qrv.rfc2217_port)
        if ARGS.cable == "six":
            cls.host = pyserial_host.SixWireHost(cls.port, lines)
        else:
            cls.host = pyserial_host.TwoWireHost(cls.port)

    @classmethod
    def tearDownClass(cls):
        cls.port.close()
        status = cls.qrv.stop()
        if status != 0:
            raise AssertionError("qrv ended with status %s" % status)

    def test_1_time(self):
        pyserial_host.request(self.host, "A", "3")  # the first waits out the start-up
        self.assertIn("Serial Cable: %s Wire" % ("6" if ARGS.cable == "six" else "2"),
                      self.qrv.screen_row(3))
        before = self.qrv.instrument_time()
        reply = pyserial_host.request(self.host, "A", "3")
        after = self.qrv.instrument_time()
        self.assertEqual(len(reply), 4)
        now = int.from_bytes(reply, "little")
        self.assertGreaterEqual(now, before - LAG)
        self.assertLessEqual(now, after + 1)

    def test_2_status(self):
        before = self.qrv.instrument_time()
        block = pyserial_host.request(self.host, "B", "2", reply="seg")
        after = self.qrv.instrument_time()
        fields = decode_status_block(block)
        self.assertEqual(fields["left over"], 0)
        self.assertEqual(fields["RadiometerType"], 3)
        self.assertEqual(fields["ProgramVersion"], 830)
        self.assertEqual(fields["ProgramBuild"], 13)
        self.assertEqual(fields["ReceiversPresent"], 3)
        self.assertGreaterEqual(fields["CurrentTime"], before - LAG)
        self.assertLessEqual(fields["CurrentTime"], after + 1)
        self.assertEqual(fields["HardwareConfig"], self.qrv.hardware_config())
        assertFrequencies(self, fields["Receiver1"], RECEIVER_1)
        assertFrequencies(self, fields["Receiver2"], RECEIVER_2)

    def test_3_damaged_bytes(self):
        """Bytes damaged on the line: the checksums catch them and the frames are repeated."""
        if ARGS.cable == "two":
            self.skipTest("a damaged answer byte of the two-wire link cannot be recovered")
        self.assertTrue(self.qrv.control("set faults.line_errors 0.02").startswith("ok"))
        try:
            for _ in range(30):
                before = self.qrv.instrument_time()
                reply = pyserial_host.request(self.host, "A", "3")
                after = self.qrv.instrument_time()
                now = int.from_bytes(reply, "little")
                # Repeated frames keep the instrument in its link code for a while, and its
                # time trails its clock further.
                self.assertGreaterEqual(now, before - 30)
                self.assertLessEqual(now, after + 1)
        finally:
            self.qrv.control("set faults.line_errors 0")
        self.assertGreater(self.host.refused_by_instrument + self.host.refused_by_host, 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--qrv", required=True)
    parser.add_argument("--cable", choices=("six", "two"), default="six")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
