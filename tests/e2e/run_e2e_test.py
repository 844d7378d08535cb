"""The quick start of the README against the instrument on the simulator, paced to real time:
qrvctl uploads an example batch, starts it, halts and resumes it, and follows it with the poll
until it ends, one line per brightness-temperature block."""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

from qrv_instance import QrvInstance

ARGS = None
SCENE = 150.0


class QuickStart(unittest.TestCase):
    def setUp(self):
        self.qrv = QrvInstance(ARGS.qrv)
        self.assertTrue(self.qrv.control("set scene.fixed_temperature %s" % SCENE).startswith("ok"))

    def tearDown(self):
        self.assertEqual(self.qrv.stop(), 0)

    def qrvctl(self, *args, timeout=120):
        result = subprocess.run([ARGS.qrvctl, "--link", self.qrv.host_link, "--timeout", "30"]
                                + list(args), capture_output=True, text=True, timeout=timeout)
        self.assertEqual(result.returncode, 0, "qrvctl %s: %s%s"
                         % (" ".join(args), result.stdout, result.stderr))
        return result.stdout

    def test_upload_start_halt_resume_and_follow(self):
        with open(os.path.join(ARGS.examples, "zenith.json")) as f:
            batch = json.load(f)
        batch["Definitions"][0]["Duration"] = 30  # a short run of the example
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(batch, f)
            path = f.name
        try:
            self.assertIn("uploaded 1 definition", self.qrvctl("upload", path))
        finally:
            os.unlink(path)
        self.qrvctl("start")
        # The main loop takes the request up at its next pass; a halt before that would hold
        # a run that has not begun.
        deadline = time.monotonic() + 30
        while json.loads(self.qrvctl("--json", "run-state"))["operatingMode"] == 10:
            self.assertLess(time.monotonic(), deadline)
        self.qrvctl("halt")
        state = json.loads(self.qrvctl("--json", "run-state"))
        self.assertEqual(state["operatingMode"], 3)
        self.assertEqual(state["definitionIndex"], 0)
        self.qrvctl("resume")
        lines = [line for line in self.qrvctl("poll", "--follow").splitlines() if line.strip()]
        self.assertGreaterEqual(len(lines), 5, lines)
        for line in lines:
            fields = line.split()
            temperatures = [float(t) for t in fields[-14:]]
            for t in temperatures:
                self.assertAlmostEqual(t, SCENE, delta=2.0, msg=line)
        state = json.loads(self.qrvctl("--json", "run-state"))
        self.assertEqual(state["operatingMode"], 0)
        self.assertEqual(state["definitionIndex"], -1)
        # The data files onto the host's disk, and one of them read back.
        with tempfile.TemporaryDirectory() as data:
            self.qrvctl("download", "--all", data)
            self.assertTrue(os.path.exists(os.path.join(data, "ZENITH.BRT")), os.listdir(data))
            table = self.qrvctl("decode", os.path.join(data, "ZENITH.BRT"), "--csv")
            self.assertGreaterEqual(len(table.splitlines()), len(lines))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--qrv", required=True)
    parser.add_argument("--qrvctl", required=True)
    parser.add_argument("--examples", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
