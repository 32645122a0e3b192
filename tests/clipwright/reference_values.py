#!/usr/bin/env python3
"""Oracle of the reference-value tests of clipwright: prints the literal expected numbers that the
tests compare against, derived here in float64 from the formulas of each step (and with scipy for
the zero-phase filter), independently of the C++ code. No test runs this script; run it by hand
after changing a formula on purpose and copy the numbers it prints into the tests named below.

Needs python3 with numpy and scipy (Debian: python3-scipy; run it with /usr/bin/python3).
"""
import math

import numpy as np
from scipy import signal


def spring():
    """SpringSmootherTest: critically damped spring, halflife 0.03 s, dt 0.05 s."""
    halflife, dt = 0.03, 0.05
    y = 2.7725887 / (halflife + 1e-5) * 0.5
    x = y * dt
    e = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x ** 3)
    values, velocities = [0.0, 2.0], [0.0, 0.0]
    print("spring: goal (1, -1) after a first input (0, 2)")
    for step in range(1, 4):
        for i, goal in enumerate([1.0, -1.0]):
            j0 = values[i] - goal
            j1 = velocities[i] + j0 * y
            values[i] = e * (j0 + j1 * dt) + goal
            velocities[i] = e * (velocities[i] - j1 * y * dt)
        print(f"  step {step}: values {values[0]!r}, {values[1]!r}"
              f"  velocities {velocities[0]!r}, {velocities[1]!r}")


def one_euro():
    """OneEuroFilterTest: the joint bank's defaults (20 Hz, min cut-off 2, beta 3, d cut-off 1)."""
    min_cutoff, beta, d_cutoff = 2.0, 3.0, 1.0
    frequency = 20.0

    def alpha(cutoff):
        tau = 1.0 / (2.0 * math.pi * cutoff)
        return 1.0 / (1.0 + tau * frequency)

    xs = [0.0, 0.1, 0.25, 0.2, 0.3, 0.3]
    filtered, derivative, initialised = 0.0, 0.0, False
    out = []
    for x in xs:
        dx = (x - filtered) * frequency if initialised else 0.0
        a_d = alpha(d_cutoff)
        derivative = (1 - a_d) * derivative + a_d * dx if initialised else dx
        a = alpha(min_cutoff + beta * abs(derivative))
        filtered = (1 - a) * filtered + a * x if initialised else x
        initialised = True
        out.append(filtered)
    print("one euro: inputs", xs, "at 0.05 s steps")
    print("  outputs", ", ".join(repr(v) for v in out))


def hermite_and_slerp():
    """PostprocessorApiTest: the three sub-frames between two input frames."""
    p0, v0 = np.array([0.10, 0.0, -0.05]), np.array([0.4, 0.0, -0.2])
    p1, v1 = np.array([0.13, 0.01, -0.05]), np.array([0.8, 0.2, 0.1])
    w0, w1 = np.array([0.0, 0.0, 0.5]), np.array([0.1, 0.0, 1.5])
    c0, c1 = np.array([1.0, 0.2]), np.array([0.4, 0.9])
    turn = math.radians(60.0)  # joint 11 turns from identity to 60 degrees about z
    print("sub-frames")
    for k in range(3):
        t = (k + 1) / 3.0
        s = 1.0 - t
        h00 = 2 * t ** 3 - 3 * t ** 2 + 1
        h01 = 3 * t ** 2 - 2 * t ** 3
        h10 = (t ** 3 - 2 * t ** 2 + t) * 0.05
        h11 = (t ** 3 - t ** 2) * 0.05
        pos = h00 * p0 + h10 * v0 + h01 * p1 + h11 * v1
        vel = s * v0 + t * v1
        ang = s * w0 + t * w1
        con = t * c1 + s * c0
        theta = turn * t
        print(f"  row {k}: root position {', '.join(repr(v) for v in pos)}")
        print(f"         root velocity {', '.join(repr(v) for v in vel)}")
        print(f"         joint 11 columns a ({math.cos(theta)!r}, {math.sin(theta)!r}, 0)"
              f" b ({-math.sin(theta)!r}, {math.cos(theta)!r}, 0)")
        print(f"         joint 11 angular velocity {', '.join(repr(v) for v in ang)}")
        print(f"         contacts {', '.join(repr(v) for v in con)}")


def slerp():
    """PoseMathTest: quat_slerp on the spherical and on the linear path, t = 0.25."""
    def normalize_eps(q):
        return q / (np.linalg.norm(q) + 1e-8)

    half = math.radians(45.0)
    b = np.array([math.cos(half), 0.0, 0.0, math.sin(half)])  # 90 degrees about z
    print("slerp")
    print("  identity -> 90 deg about z, t 0.25:", repr(math.cos(math.radians(11.25))),
          repr(math.sin(math.radians(11.25))))
    a = np.array([1.0, 0.0, 0.0, 0.0])
    b = np.array([1.0001, 0.01, 0.0, 0.0])  # dot above 1: the linear path
    r = normalize_eps(a * 0.75 + b * 0.25)
    print("  linear path, t 0.25:", ", ".join(repr(v) for v in r))


def wrist_twist():
    """HandSolverTest: distribute_twist's unwrapping and step limit over four frames of a roll
    about the forearm (elbow bent, so the forearm takes the whole clamped twist)."""
    limit = 2 * math.radians(90.0)
    rolls = [150.0, 190.0, 230.0, 120.0]
    print("wrist twist: rolls", rolls)
    for dt in [0.1, 0.05, 0.02, 0.005]:
        step = 0.35 if dt > 0.05 else (0.058333337 if dt < 1.0 / 120.0 else 7.0 * dt)
        initialised, previous, accumulated = False, 0.0, 0.0
        for roll in rolls:
            z = math.remainder(math.radians(roll), 2 * math.pi)
            if initialised:
                d = z - previous
                accumulated += d - 2 * math.pi * math.floor((d + math.pi) / (2 * math.pi))
                previous = z
                zp = z + 2 * math.pi * math.floor((accumulated - z) / (2 * math.pi) + 0.5)
                if accumulated - zp > step:
                    zp = accumulated - step
                elif accumulated - zp < -step:
                    zp = accumulated + step
            else:
                previous, zp, initialised = z, z, True
            accumulated = min(max(zp, -limit), limit)
        print(f"  dt {dt}: forearm twist after the last frame {math.degrees(accumulated)!r} deg")


def foot_ramp():
    """foot_solve_test: blend weight of the post rows next to a contact (15-row blend)."""
    blend = 15
    for d in [1, 2, 7]:
        print(f"  ramp weight {d} row(s) outside: {0.5 * (1 + math.cos(math.pi * d / blend))!r}")


def filtfilt():
    """butterworth_test: zero-phase second-order low-pass, 4 Hz at 20 Hz (wn 0.4)."""
    b, a = signal.butter(2, 0.4)
    print("filtfilt b", [repr(v) for v in b], "a", [repr(v) for v in a])
    long = np.array([0.0, 1.0, 0.5, -0.25, 0.75, 2.0, 1.5, 1.0, -0.5, 0.0, 0.25, 1.25])
    short = np.array([0.0, 1.0, -1.0, 0.5])
    for x in [long, short]:
        y = signal.filtfilt(b, a, x, padtype="odd", padlen=min(len(x) - 1, 9))
        print("  in ", ", ".join(repr(v) for v in x))
        print("  out", ", ".join(repr(v) for v in y))


if __name__ == "__main__":
    spring()
    one_euro()
    hermite_and_slerp()
    slerp()
    wrist_twist()
    print("foot ramp")
    foot_ramp()
    filtfilt()
