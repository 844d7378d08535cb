"""Runs the instrument program (qrv) on the simulator for end-to-end tests of the host link.

The instrument runs paced to real time in a temporary installation; the endpoints it prints
on start-up are read back, and it is ended through its control channel (key q) or SIGTERM.
"""

import json
import os
import selectors
import shutil
import signal
import socket
import subprocess
import tempfile
import time

# The channel frequencies (GHz) of radiometer type 3.
RECEIVER_1 = [22.24, 23.04, 23.84, 25.44, 26.24, 27.84, 31.40]
RECEIVER_2 = [51.26, 52.28, 53.86, 54.94, 56.66, 57.30, 58.00]


def assertFrequencies(test, sent, expected):
    """Frequencies travel as int16 x 100 of single-precision values, truncated toward zero,
    so each may arrive up to 0.01 GHz low."""
    test.assertEqual(len(sent), len(expected), sent)
    for got, want in zip(sent, expected):
        test.assertLessEqual(got, want + 1e-9, sent)
        test.assertGreaterEqual(got, want - 0.01 - 1e-9, sent)


class QrvInstance:
    def __init__(self, qrv, cable="six", host_link="rfc2217://127.0.0.1:0", radiometer_type=3,
                 startup_timeout=30.0, program_key=None):
        self.qrv = qrv
        self.root = tempfile.mkdtemp(prefix="qrv-e2e-")
        self._seed(radiometer_type, program_key)
        self.screen_file = os.path.join(self.root, "screen.txt")
        self.proc = subprocess.Popen(
            [qrv, "--speed", "realtime", "--console", "none",
             "--host-link", host_link, "--control", "tcp://127.0.0.1:0",
             "--cable", cable, "--root", self.root, "--screen-file", self.screen_file],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._out = b""
        self.host_link = self._wait_for_line("host-link ", startup_timeout)
        self.control_url = self._wait_for_line("control ", startup_timeout)
        self._connect_control()
        self._wait_for_main_loop(startup_timeout)

    def _connect_control(self):
        host, port = self.control_url[len("tcp://"):].rsplit(":", 1)
        self._control = socket.create_connection((host, int(port)), timeout=30)
        self._control_buffer = b""

    def _wait_for_main_loop(self, timeout):
        """Bytes a host sends while the instrument sets up its port are lost (on the two-wire
        cable nothing tells the host), so the tests begin once the start-up is over: the status
        line of the main loop is on the console."""
        deadline = time.monotonic() + timeout
        while "Meas. Status:" not in self.screen_row(13):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise RuntimeError("qrv did not reach its main loop; screen: %r"
                                   % self.control("screen"))
            time.sleep(0.05)

    def _seed(self, radiometer_type, program_key):
        command = [self.qrv, "--seed", str(radiometer_type), "--root", self.root]
        if program_key:
            command += ["--program-key", program_key]
        result = subprocess.run(command, capture_output=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError("qrv --seed failed: " + result.stderr.decode(errors="replace"))

    def _wait_for_line(self, prefix, timeout):
        deadline = time.monotonic() + timeout
        selector = selectors.DefaultSelector()
        selector.register(self.proc.stdout, selectors.EVENT_READ)
        try:
            while True:
                for line in self._out.split(b"\n")[:-1]:
                    text = line.decode(errors="replace").strip()
                    if text.startswith(prefix):
                        return text[len(prefix):]
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise RuntimeError("qrv printed no '%s' line; output so far: %r; errors: %r"
                                       % (prefix, self._out, self._errors()))
                if selector.select(left):
                    chunk = os.read(self.proc.stdout.fileno(), 4096)
                    if not chunk:
                        continue
                    self._out += chunk
        finally:
            selector.close()

    def _errors(self):
        if self.proc.poll() is None:
            return "(still running)"
        return self.proc.stderr.read().decode(errors="replace")

    @property
    def rfc2217_port(self):
        return int(self.host_link.rsplit(":", 1)[1])

    def wait_control_closed(self, timeout=60.0):
        """Waits until the program image that holds the control connection has ended (a
        restart closes the connections and keeps the listening sockets)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self._control.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                if not self._control.recv(65536):
                    return
            except socket.timeout:
                break
            except OSError:
                return
        raise RuntimeError("the control connection stayed open")

    def reconnect_control(self, timeout=60.0):
        """After the instrument restarted (its connections end, its listening sockets stay)."""
        try:
            self._control.close()
        except OSError:
            pass
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._connect_control()
                self._control.settimeout(30)
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def control(self, request):
        """One request line on the control channel; returns the reply line."""
        self._control.sendall(request.encode() + b"\n")
        while b"\n" not in self._control_buffer:
            chunk = self._control.recv(65536)
            if not chunk:
                raise RuntimeError("control channel closed")
            self._control_buffer += chunk
        line, self._control_buffer = self._control_buffer.split(b"\n", 1)
        return line.decode(errors="replace").rstrip("\r")

    def screen_row(self, row):
        """Row 1..25 of the instrument's console."""
        reply = self.control("screen")
        if not reply.startswith("ok "):
            raise RuntimeError("control 'screen' answered " + reply)
        return json.loads(reply[3:])[row - 1]

    def instrument_time(self):
        reply = self.control("time")
        if not reply.startswith("ok "):
            raise RuntimeError("control 'time' answered " + reply)
        return int(reply.split()[1]) & 0xFFFFFFFF

    def hardware_config(self):
        """The 22 configuration values of QRV.CFG as the instrument reads them."""
        with open(os.path.join(self.root, "QRV", "QRV.CFG"), "rb") as f:
            lines = f.read().split(b"\r\n")
        values = []
        for number, line in enumerate(lines[:23], start=1):
            if number == 20:
                continue  # the dummy line carries no byte
            value = int(chr(line[0]))
            values.append(value * 10 if number in (12, 18) else value)
        return values

    def stop(self, timeout=30.0):
        """Ends qrv with a key on its keyboard, or SIGTERM; returns its exit status."""
        if self.proc.poll() is None:
            try:
                self.control("key q")
            except (OSError, RuntimeError):
                pass
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.send_signal(signal.SIGTERM)
                try:
                    self.proc.wait(timeout)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait()
        try:
            self._control.close()
        except OSError:
            pass
        status = self.proc.returncode
        shutil.rmtree(self.root, ignore_errors=True)
        return status

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
