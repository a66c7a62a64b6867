"""Reference words for the model core's golden test (run: python3 model_reference.py).

Evaluates the model core word by word with exact rationals, rounding every
product, sum, difference and quotient toward zero to single precision, for the
fixture that ModelCoreGoldenTest.cpp builds, and prints the expected words.
"""
from fractions import Fraction as F
import math
import struct


def f32(x):
    """Nearest single-precision value of a decimal literal, as C++ parses 1.5f."""
    return F(struct.unpack('<f', struct.pack('<f', float(x)))[0])


def rtz(q):
    q = F(q)
    if q == 0:
        return F(0)
    sign = -1 if q < 0 else 1
    a = abs(q)
    e = math.floor(math.log2(a))
    while F(2) ** e > a:
        e -= 1
    while F(2) ** (e + 1) <= a:
        e += 1
    ulp = F(2) ** max(e - 23, -149)
    return sign * math.floor(a / ulp) * ulp


def add(a, b): return rtz(a + b)
def sub(a, b): return rtz(a - b)
def mul(a, b): return rtz(a * b)
def div(a, b): return rtz(a / b)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', float(x)))[0]


SLOTS = {
    18: 0.5, 19: 0.8, 20: 0.02, 98: 0.05, 99: 0.1, 100: 0.5, 101: 0.1, 102: 0.9, 103: 0.96,
    21: 1.0, 22: 0.03, 23: 0.9, 24: 2.0,
    25: 0.9539392, 26: 0.3, 27: 0.2, 28: 0.8660254, 29: 0.5, 30: 0.5, 31: 0.3,
    32: 0.5, 33: 0.25, 36: 0.6, 37: 0.4, 34: 0.8, 35: -0.8,
    38: 0.2, 39: 0.3, 40: -0.5, 41: 0.1, 42: 0.2, 43: 1.0, 44: -1.0,
    45: 0.5, 46: 0.2, 47: -0.3, 49: 0.1, 50: 0.1,
    48: 0.7, 51: 0.1, 52: -0.2, 53: 0.05, 54: 0.05,
    55: 0.1, 56: 0.0, 57: 0.25, 58: 0.5, 59: -0.3,
    60: 1.5, 61: 0.2, 62: -0.1, 63: 0.0, 64: 0.05,
    65: 0.0, 66: 0.0, 67: 0.80645162, 68: 0.62, 69: -0.31,
    70: 5.0, 71: 20.0, 72: 1.0, 73: 0.9, 74: 2.0, 75: 1.0, 76: 0.5,
    77: 0.1, 78: 0.9, 80: 1.0, 81: 1.0, 82: 125.0, 83: 0.1, 84: 995.0, 85: 0.9,
    86: 1.0, 87: 1.0, 88: 0.0248, 89: 0.0083, 90: 1.1e-4, 91: 7.1e-6,
    92: 1.0, 94: 0.0, 96: 1.0,
}
INCREMENTS = {18: 1e-3, 19: -5e-4, 24: 1e-3, 26: 1e-4}


def grid_word(r, j):
    # Row r (lower rows 0..99, upper rows 100..200 of the contiguous grid).
    return F(1) if j == 9 else F(-(j + 1) * (r + 40), 65536)


def main_input(i):
    return F((i * 37) % 101 - 50, 64)


def side_input(i):
    return F((i * 53 + 11) % 97 - 48, 64)


def run(frames, stereo, main_words, side_words):
    P = {s: F(0) for s in range(146)}
    for s, v in SLOTS.items():
        P[s] = f32(v)
    dP = {s: F(0) for s in range(32)}
    for s, v in INCREMENTS.items():
        dP[s] = f32(v)
    row_length = 10
    st = {k: F(0) for k in range(6, 37)}
    st[32] = F(1)
    st[33] = F(1)
    out = {}
    control = {}

    def sec(b0, b1, a1, b2, a2, x, z1w, z2w):
        y = add(mul(P[b0], x), st[z1w])
        z1 = sub(add(mul(P[b1], x), st[z2w]), mul(P[a1], y))
        z2 = sub(mul(P[b2], x), mul(P[a2], y))
        st[z1w], st[z2w] = z1, z2
        return y

    def clamp(v, hi, lo):
        return hi if v > hi else (lo if v < lo else v)

    def polynomial(C, w):
        q = C[0]
        for j in range(1, 10):
            q = add(mul(q, w), C[j])
        return q

    def G(N, R):
        r = div(1, R); p1 = mul(r, R); f1 = sub(P[74], p1); p2 = mul(f1, p1); f2 = sub(P[74], p2)
        p3 = mul(f2, p2); f3 = sub(P[74], p3)
        return mul(f3, mul(f2, mul(f1, mul(r, N))))

    for step in range(frames // 4):
        t = mul(P[19], P[18])
        P[93] = add(mul(t, P[100]), P[102])
        P[97] = add(mul(t, P[101]), P[103])
        P[95] = add(add(mul(P[19], P[99]), P[20]), mul(t, P[98]))
        for k in range(4 * step, 4 * step + 4):
            gA, gB = st[32], st[33]
            control[k] = gA
            control[k + 1] = gB
            q = [None, None]
            for c in range(2):
                if k == 0:
                    m = st[35 + c]
                else:
                    m = main_words[2 * (k - 1) + c] if stereo else main_words[k - 1]
                s = side_words[2 * k + c]
                kA = mul(gA, P[75]); kB = mul(P[75], gB)

                def knee(v):
                    if sub(v, P[76]) > 0:
                        return add(mul(sub(v, P[76]), kB), mul(kA, P[76]))
                    return mul(kA, v)
                a = knee(m); d = knee(s)
                g = P[77] if P[77] > gA else gA
                if P[78] > g:
                    base0, base1, scale, offset = 0, 1, P[82], P[83]
                else:
                    base0, base1, scale, offset = 100, 101, P[84], P[85]
                u = mul(sub(g, offset), scale)
                r = math.floor(u)
                f = sub(u, r)
                C = [add(mul(f, grid_word(base1 + r, j)), mul(sub(P[80], f), grid_word(base0 + r, j))) for j in range(10)]
                y = mul(mul(mul(polynomial(C, mul(d, d)), a), P[81]), P[23])
                if stereo:
                    out[2 * k + c] = y
                else:
                    out[k + c] = y
                e = mul(add(mul(P[22], s), mul(mul(mul(polynomial(C, mul(a, a)), d), P[81]), P[21])), P[24])
                s0, s1 = st[6 + c], st[8 + c]
                x1 = add(mul(P[26], s0), mul(P[25], e))
                v = sub(mul(P[25], s0), mul(P[26], e))
                n0 = sub(mul(P[28], s1), mul(P[29], x1))
                n1 = add(mul(P[29], s1), mul(P[28], x1))
                st[6 + c], st[8 + c] = n0, n1
                y1 = add(add(mul(n0, P[30]), mul(v, P[27])), mul(n1, P[31]))
                y1 = clamp(y1, P[34], P[35])
                b = mul(P[32], st[10 + c])
                st[10 + c] = add(mul(y1, P[32]), b)
                y2 = add(mul(P[37], st[10 + c]), mul(P[36], sub(b, mul(y1, P[33]))))
                y3 = clamp(sec(38, 39, 40, 41, 42, y2, 12 + c, 14 + c), P[43], P[44])
                y4 = sec(45, 46, 47, 49, 50, y3, 16 + c, 18 + c)
                y5 = sec(48, 51, 52, 53, 54, y4, 20 + c, 22 + c)
                A = abs(y5); D = sub(A, P[55])
                if not D > P[56]:
                    D = P[56]
                mag = add(A, P[59]) if sub(A, P[58]) > 0 else mul(D, mul(P[57], D))
                h = -mag if y5 < 0 else mag
                y6 = sec(60, 61, 62, 63, 64, h, 24 + c, 26 + c)
                A = abs(y6); D = sub(A, P[65])
                if not D > P[66]:
                    D = P[66]
                q[c] = add(P[69], A) if sub(A, P[68]) > 0 else mul(D, mul(P[67], D))
            drive = max(q)
            wA = add(mul(drive, P[70]), st[30]); wB = add(mul(drive, P[70]), st[31])
            dA = sub(mul(wA, mul(sub(P[86], st[28]), P[88])), mul(P[90], st[28]))
            dB = sub(mul(wB, mul(sub(P[87], st[29]), P[89])), mul(P[91], st[29]))
            st[28] = add(dA, st[28]); st[29] = add(dB, st[29])
            S = add(dB, dA); xA = sub(wA, S); xB = sub(wB, S)
            st[30] = mul(P[73], xA); st[31] = mul(P[73], xB)
            st[32] = G(P[96], add(mul(add(P[72], mul(P[71], xA)), P[92]), P[94]))
            st[33] = G(P[97], add(mul(add(P[72], mul(P[71], xB)), P[93]), P[95]))
        for i in range(18, 32):
            P[i] = add(P[i], dP[i])
    last = frames // 4 * 4 - 1
    if stereo:
        st[35], st[36] = main_words[2 * last], main_words[2 * last + 1]
    else:
        st[35] = st[36] = main_words[last]
    return out, control, st, P


def emit(name, frames, stereo):
    main_words = [main_input(i) for i in range(2 * frames)]
    side_words = [side_input(i) for i in range(2 * frames)]
    out, control, st, P = run(frames, stereo, main_words, side_words)
    audio = [out[i] for i in range(len(out))]
    print(f'// {name}: audio, control, state E+6..E+36, P[18..31] and P[93], P[95], P[97]')
    for label, values in (('audio', audio), ('control', [control[k] for k in range(frames + 1)]),
                          ('state', [st[k] for k in range(6, 37)]),
                          ('bank', [P[s] for s in list(range(18, 32)) + [93, 95, 97]])):
        words = ', '.join(f'0x{bits(v):08X}u' for v in values)
        print(f'{label}: {words}')


emit('stereo', 16, True)
emit('mono', 8, False)
