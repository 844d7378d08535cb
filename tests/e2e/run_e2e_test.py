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

    def upload(self, durations):
        with open(os.path.join(ARGS.examples, "zenith.json")) as f:
            batch = json.load(f)
        definition = batch["Definitions"][0]
        batch["Definitions"] = [dict(definition, Duration=d, DataFileName="ZEN%d" % (i + 1))
                                for i, d in enumerate(durations)]
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            json.dump(batch, f)
            path = f.name
        try:
            self.assertIn("uploaded %d definition" % len(durations), self.qrvctl("upload", path))
        finally:
            os.unlink(path)

    def run_state(self):
        return json.loads(self.qrvctl("--json", "run-state"))

    def wait_for(self, condition, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            state = self.run_state()
            if condition(state):
                return state
            self.assertLess(time.monotonic(), deadline, state)

    def test_upload_start_control_follow_and_download(self):
        # The example's zenith run, shortened: a long first definition and a short second one.
        self.upload([600, 20])
        self.qrvctl("start")
        # The main loop takes the request up at its next pass; a halt before that would hold
        # a run that has not begun.
        self.wait_for(lambda s: s["operatingMode"] == 1)
        self.qrvctl("calibrate", "noise")
        self.qrvctl("halt")
        self.assertEqual(self.run_state()["operatingMode"], 3)
        self.qrvctl("resume")
        self.qrvctl("end-definition")
        self.wait_for(lambda s: s["definitionIndex"] == 1)
        lines = [line for line in self.qrvctl("poll", "--follow").splitlines() if line.strip()]
        self.assertGreaterEqual(len(lines), 5, lines)
        for line in lines:
            for t in [float(t) for t in line.split()[-14:]]:
                self.assertAlmostEqual(t, SCENE, delta=2.0, msg=line)
        state = self.run_state()
        self.assertEqual(state["operatingMode"], 0)
        self.assertEqual(state["definitionIndex"], -1)
        # The data files onto the host's disk, and one of them read back.
        with tempfile.TemporaryDirectory() as data:
            self.qrvctl("download", "--all", data)
            self.assertTrue(os.path.exists(os.path.join(data, "ZEN1.BRT")), os.listdir(data))
            table = self.qrvctl("decode", os.path.join(data, "ZEN2.BRT"), "--csv")
            self.assertGreaterEqual(len(table.splitlines()), len(lines))
        # A stop ends a run at once and deletes its batch.
        self.upload([600])
        self.qrvctl("start")
        self.wait_for(lambda s: s["operatingMode"] == 1)
        self.qrvctl("stop")
        state = self.run_state()
        self.assertEqual((state["operatingMode"], state["definitionIndex"]), (0, -1))
        self.assertNotIn("MDF1", self.qrvctl("batch"))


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
