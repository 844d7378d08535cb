"""A host for the instrument's link written with pyserial over RFC 2217.

Frames: L (data bytes + 2), kind 0, data, S1 (sum of the bytes before it), S2 (sum of the
running values of S1). Long replies come as segments: count, bytes, continuation (1 = more).

Six-wire cable (null modem): the host's RTS is the instrument's CTS, the host's DTR its RI; the
instrument's RTS and DTR arrive as the host's CTS and DSR. Two-wire cable: data only, frames in
chunks of 14 bytes, each answered by 100 (more), the last by 150 (good) or 130 (checksum wrong).

pyserial keeps only the latest modem-state report, so a short pulse of the instrument's RTS
(it falls and rises again at once after an odd-length frame) could be missed. The reports are
therefore also counted as they arrive, through the port's own report handler.
"""

import threading
import time

import serial

COM_PORT_OPTION = 44
NOTIFY_MODEMSTATE_ANSWER = 107
CTS, DSR = 0x10, 0x20
DELTA_CTS, DELTA_DSR = 0x01, 0x02


class LinkFailure(Exception):
    pass


def build_frame(data):
    frame = bytes([len(data) + 2, 0]) + bytes(data)
    s1 = s2 = 0
    for b in frame:
        s1 = (s1 + b) & 0xFF
        s2 = (s2 + s1) & 0xFF
    return frame + bytes([s1, s2])


def parse_frame(frame):
    """The data of a complete frame, or None when it is damaged."""
    if len(frame) < 4 or frame[0] < 2 or len(frame) != frame[0] + 2:
        return None
    if build_frame(frame[2:frame[0]])[-2:] != frame[-2:]:
        return None
    return bytes(frame[2:frame[0]])


class Lines:
    """The instrument's RTS and DTR as the host sees them, with a count of every change."""

    def __init__(self, port):
        self.condition = threading.Condition()
        self.cts = self.dsr = False
        self.cts_changes = self.dsr_changes = 0
        self.seen = False
        handler = port._telnet_process_subnegotiation

        def take_report(suboption):
            handler(suboption)
            if (len(suboption) >= 3 and suboption[0] == COM_PORT_OPTION
                    and suboption[1] == NOTIFY_MODEMSTATE_ANSWER):
                self._take(suboption[2])

        port._telnet_process_subnegotiation = take_report

    def _take(self, state):
        with self.condition:
            for level, changes, bit, delta in (("cts", "cts_changes", CTS, DELTA_CTS),
                                               ("dsr", "dsr_changes", DSR, DELTA_DSR)):
                now = bool(state & bit)
                if self.seen:
                    if now != getattr(self, level):
                        setattr(self, changes, getattr(self, changes) + 1)
                    elif state & delta:
                        setattr(self, changes, getattr(self, changes) + 2)
                setattr(self, level, now)
            self.seen = True
            self.condition.notify_all()

    def snapshot(self):
        with self.condition:
            return (self.cts, self.dsr, self.cts_changes, self.dsr_changes)

    def wait(self, predicate, timeout, what):
        with self.condition:
            if not self.condition.wait_for(lambda: predicate(self), timeout):
                raise LinkFailure("time-out: " + what)


def open_port(url, baudrate=115200):
    """Opens the link quietly (RTS and DTR stay low) with the report counter in place."""
    port = serial.serial_for_url(url, do_not_open=True)
    port.baudrate = baudrate
    port.dtr = False
    port.rts = False
    port.timeout = 0
    lines = Lines(port)
    port.open()
    return port, lines


class SixWireHost:
    # The instrument answers within its host poll; inside an exchange it waits 5 s per step.
    def __init__(self, port, lines, serve_timeout=60.0, step_timeout=3.0):
        self.port, self.lines = port, lines
        self.serve, self.step = serve_timeout, step_timeout
        self._rts = self._dtr = False
        self.refused_by_instrument = self.refused_by_host = 0

    # pyserial sends every setting and waits for its answer (about 50 ms); set only changes.
    def set_rts(self, on):
        if on != self._rts:
            self.port.rts = self._rts = on

    def set_dtr(self, on):
        if on != self._dtr:
            self.port.dtr = self._dtr = on

    def send_frame(self, data, attempts=5):
        frame = build_frame(data)
        self.lines.wait(lambda l: not l.cts and not l.dsr, self.serve, "instrument lines idle")
        for _ in range(attempts):
            self.set_dtr(False)
            self.set_rts(True)  # request (RTS alone)
            self.lines.wait(lambda l: l.cts, self.serve, "instrument ready to receive")
            self.set_rts(False)
            self.set_dtr(True)  # the bytes follow
            self.lines.wait(lambda l: not l.cts, self.step, "instrument receiving")
            for i, b in enumerate(frame):
                self.port.write(bytes([b]))
                odd = (i + 1) % 2 == 1  # its RTS is up after odd bytes, down after even ones
                self.lines.wait(lambda l: l.cts == odd, self.step, "acknowledgement of byte %d" % i)
            cts, _, cts_changes, _ = self.lines.snapshot()
            self.set_dtr(False)
            accept_at = cts_changes + (2 if cts else 1)
            self.lines.wait(lambda l: l.dsr or (l.cts and l.cts_changes >= accept_at),
                            self.step, "verdict on the frame")
            if self.lines.snapshot()[1]:  # DSR: refused
                self.refused_by_instrument += 1
                self.set_dtr(True)
                self.lines.wait(lambda l: not l.dsr, self.step, "end of the refusal")
                self.set_dtr(False)
                continue
            seen = self.lines.snapshot()[2]
            self.set_dtr(True)
            self.lines.wait(lambda l: l.cts_changes > seen, self.step, "end of the frame")
            self.set_dtr(False)
            return
        raise LinkFailure("frame refused %d times" % attempts)

    def receive_frame(self, timeout=None, attempts=5):
        first = self.serve if timeout is None else timeout
        for attempt in range(attempts):
            self.lines.wait(lambda l: l.cts, first if attempt == 0 else self.step,
                            "instrument wants to send")
            self.set_rts(True)
            self.lines.wait(lambda l: l.dsr, self.step, "instrument starts its frame")
            start = self.lines.snapshot()[3]
            self.set_rts(False)
            # Data and line reports arrive in order: once DTR has dropped, the bytes are in.
            self.lines.wait(lambda l: l.dsr_changes > start, self.step, "end of the bytes")
            # With a time-out of 0 pyserial's read returns after one byte.
            self.port.timeout = self.step
            frame = self.port.read(self.port.in_waiting)
            data = parse_frame(frame)
            marker = self.lines.snapshot()[3]
            if data is not None:
                self.set_rts(True)
                self.lines.wait(lambda l: l.dsr_changes > marker, self.step, "acceptance seen")
                marker = self.lines.snapshot()[3]
                self.set_rts(False)
                self.lines.wait(lambda l: l.dsr_changes > marker, self.step, "frame ended")
                return data
            self.refused_by_host += 1
            self.set_dtr(True)
            self.lines.wait(lambda l: l.dsr_changes > marker, self.step, "refusal seen")
            marker = self.lines.snapshot()[3]
            self.set_dtr(False)
            self.lines.wait(lambda l: l.dsr_changes > marker, self.step, "refusal ended")
        raise LinkFailure("reply damaged %d times" % attempts)


class TwoWireHost:
    CHUNK = 14
    MORE, DAMAGED, COMPLETE = 100, 130, 150

    def __init__(self, port, serve_timeout=60.0, step_timeout=1.0):
        self.port = port
        self.serve, self.step = serve_timeout, step_timeout

    def _read(self, n, timeout):
        deadline = time.monotonic() + timeout
        data = b""
        while len(data) < n:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            self.port.timeout = left
            data += self.port.read(n - len(data))
        return data

    def send_frame(self, data, attempts=5):
        frame = build_frame(data)
        for _ in range(attempts):
            self.port.reset_input_buffer()
            for start in range(0, len(frame), self.CHUNK):
                self.port.write(frame[start:start + self.CHUNK])
                answer = self._read(1, self.serve if start == 0 else self.step)
                if not answer:
                    raise LinkFailure("no answer to bytes %d.." % start)
                last = start + self.CHUNK >= len(frame)
                if answer[0] == self.MORE and not last:
                    continue
                if answer[0] == self.COMPLETE and last:
                    return
                if answer[0] == self.DAMAGED and last:
                    break
                raise LinkFailure("unexpected answer %d" % answer[0])
        raise LinkFailure("frame refused %d times" % attempts)

    def receive_frame(self, timeout=None, attempts=5):
        first = self.serve if timeout is None else timeout
        for attempt in range(attempts):
            frame = self._read(1, first if attempt == 0 else self.step)
            if not frame:
                raise LinkFailure("no reply")
            total = max(frame[0], 2) + 2
            chunk_end = min(self.CHUNK, total)
            while True:
                frame += self._read(chunk_end - len(frame), self.step)
                if len(frame) < chunk_end:
                    raise LinkFailure("frame broke off after %d bytes" % len(frame))
                if chunk_end == total:
                    break
                self.port.write(bytes([self.MORE]))
                chunk_end = min(chunk_end + self.CHUNK, total)
            data = parse_frame(frame)
            if data is not None:
                self.port.write(bytes([self.COMPLETE]))
                return data
            self.port.write(bytes([self.MORE]))  # a 100 to the last chunk: the whole again
        raise LinkFailure("reply damaged %d times" % attempts)


def request(host, letter, sub, parameters=b"", reply="frame"):
    host.send_frame(letter.encode() + sub.encode() + bytes(parameters))
    if reply == "none":
        return b""
    if reply == "frame":
        return host.receive_frame()
    message = b""
    while True:
        segment = host.receive_frame(None if not message else 5.0)
        count = segment[0]
        if len(segment) != count + 2:
            raise LinkFailure("segment of %d bytes announces %d" % (len(segment), count))
        message += segment[1:1 + count]
        if segment[count + 1] != 1:
            return message
