"""File commands and program replacement end to end: qrvctl uploads files, deletes them and sets
the role; it uploads signed and unsigned programs to the instrument program on the simulator and
restarts it; only a program signed with the installation's key runs, and the host link stays on
its port across every restart."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from qrv_instance import QrvInstance

ARGS = None

# A small program: it leaves a mark under the root and then hands over to the built-in program
# with the same command line, so the instrument answers again.
MARKING_PROGRAM = """#!/bin/sh
root=.
for a; do [ "$prev" = --root ] && root=$a; prev=$a; done
echo "uploaded program ran" > "$root/MARK.TXT"
exec "$QRV_BUILTIN_PROGRAM" "$@"
"""


class ProgramUpdate(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="qrv-update-")
        for name in ("keys", "other"):
            os.mkdir(os.path.join(cls.work, name))
            cls.run_tool([ARGS.qrv_sign, "keygen", os.path.join(cls.work, name)])
        with open(os.path.join(cls.work, "keys", "QRV.KEY")) as f:
            key = f.read().strip()
        cls.program = os.path.join(cls.work, "mark.sh")
        with open(cls.program, "w") as f:
            f.write(MARKING_PROGRAM)
        cls.signed = cls.sign("keys", cls.program)
        cls.qrv = QrvInstance(ARGS.qrv, cable=ARGS.cable, program_key=key)

    @classmethod
    def tearDownClass(cls):
        status = cls.qrv.stop()
        shutil.rmtree(cls.work, ignore_errors=True)
        if status != 0:
            raise AssertionError("qrv ended with status %s" % status)

    @staticmethod
    def run_tool(command, expect=0):
        result = subprocess.run(command, capture_output=True, text=True, timeout=600)
        if result.returncode != expect:
            raise AssertionError("%s: %s%s" % (" ".join(command), result.stdout, result.stderr))
        return result.stdout + result.stderr

    @classmethod
    def sign(cls, key, program):
        out = program + "." + key + ".signed"
        cls.run_tool([ARGS.qrv_sign, "sign", os.path.join(cls.work, key, "qrv-sign.secret"),
                      program, out])
        return out

    def qrvctl(self, *args, expect=0):
        return self.run_tool([ARGS.qrvctl, "--link", self.qrv.host_link, "--cable", ARGS.cable,
                              "--timeout", "60"] + list(args), expect)

    def path(self, *parts):
        return os.path.join(self.qrv.root, *parts)

    def restart_and_wait(self, by_watchdog=False):
        """J4 (or the watchdog), then the instrument's console again and an answer to B2 on the
        same port."""
        if by_watchdog:
            self.assertEqual(self.qrv.control("watchdog-expire"), "ok")
        else:
            self.qrvctl("reset")
        self.qrv.wait_control_closed()
        self.qrv.reconnect_control()
        deadline = time.monotonic() + 120
        while True:
            try:
                if "Meas. Status:" in self.qrv.screen_row(13):
                    break
            except (OSError, RuntimeError):
                self.qrv.reconnect_control()
            self.assertLess(time.monotonic(), deadline, "no start-up after the reset")
            time.sleep(0.1)
        self.qrvctl("status")

    def test_0_files_go_up_whole_and_are_deleted_by_name(self):
        for size in (0, 1, 199, 200, 201, 20000):
            with self.subTest(size=size):
                local = os.path.join(self.work, "UP.DAT")
                content = bytes((i * 7 + size) & 0xFF for i in range(size))
                with open(local, "wb") as f:
                    f.write(content)
                self.qrvctl("upload-file", local, "--to", "UP%d.DAT" % size)
                with open(self.path("QRV", "QRVDATA", "UP%d.DAT" % size), "rb") as f:
                    self.assertEqual(f.read(), content)
        self.qrvctl("upload-file", local, "--dir", "1", "--to", "qrv.cfg", expect=0)
        self.qrvctl("delete", "up0.dat", "UP1.DAT")
        self.assertFalse(os.path.exists(self.path("QRV", "QRVDATA", "UP0.DAT")))
        self.assertFalse(os.path.exists(self.path("QRV", "QRVDATA", "UP1.DAT")))
        self.assertTrue(os.path.exists(self.path("QRV", "QRVDATA", "UP199.DAT")))
        self.assertIn("not listed", self.qrvctl("delete", "NOSUCH.DAT", expect=1))
        self.qrvctl("role", "slave", "--slave-present")
        self.assertIn("Hirarchy: Slave / Slave Present", self.qrv.screen_row(12))
        self.qrvctl("role", "master")
        self.assertIn("Hirarchy: Master / No Slave", self.qrv.screen_row(12))

    def test_1_refused_programs_are_never_installed(self):
        unsigned = self.program
        other = self.sign("other", self.program)
        for label, program in (("unsigned", unsigned), ("another key", other)):
            with self.subTest(label):
                text = self.qrvctl("update", program, expect=1)
                self.assertIn("refused", text)
                self.assertFalse(os.path.exists(self.path("QRV", "QRV.EXE")))
                self.assertFalse(os.path.exists(self.path("MARK.TXT")))
        self.assertIn("another key", self.qrv.screen_row(17))

    def test_2_a_signed_program_runs_after_the_reset(self):
        text = self.qrvctl("update", self.signed)
        self.assertRegex(text, r"the instrument runs version \d+\.\d\d-\d+")
        self.qrv.wait_control_closed()
        with open(self.path("MARK.TXT")) as f:
            self.assertEqual(f.read(), "uploaded program ran\n")
        self.qrv.reconnect_control()
        self.assertIn("QRV.EXE (uploaded, signature verified)", self.qrv.screen_row(16))
        # J4 again, and the watchdog, take the same path.
        for by_watchdog in (False, True):
            os.remove(self.path("MARK.TXT"))
            self.restart_and_wait(by_watchdog)
            self.assertTrue(os.path.exists(self.path("MARK.TXT")))

    def test_3_a_program_altered_on_disk_or_unsigned_is_not_run(self):
        with open(self.path("QRV", "QRV.EXE"), "rb") as f:
            program = bytearray(f.read())
        with open(self.program, "rb") as f:
            unsigned = f.read()
        for label, content, reason in (
                ("one byte altered", program[:20] + bytes([program[20] ^ 1]) + program[21:],
                 "signature does not match"),
                ("unsigned", unsigned, "not signed")):
            with self.subTest(label):
                with open(self.path("QRV", "QRV.EXE"), "wb") as f:
                    f.write(content)
                if os.path.exists(self.path("MARK.TXT")):
                    os.remove(self.path("MARK.TXT"))
                self.restart_and_wait()
                self.assertFalse(os.path.exists(self.path("MARK.TXT")))
                self.assertIn("QRV.EXE not run: " + reason, self.qrv.screen_row(16))


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--qrv", required=True)
    parser.add_argument("--qrvctl", required=True)
    parser.add_argument("--qrv-sign", dest="qrv_sign", required=True)
    parser.add_argument("--cable", default="six")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
