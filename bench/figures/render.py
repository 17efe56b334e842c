#!/usr/bin/python3
"""Draws the rendered figure set with other plotting programs, from known functions.

matplotlib (Agg, in several styles and resolutions) and gnuplot (its cairo and its libgd PNG
terminals) draw curves of known functions; the truth of every curve is taken from the plotter's own
data-to-pixel transform: the drawn path, the marker centres and the colour drawn, in picture-pixel
coordinates with pixel centres at whole numbers (column 0 is the leftmost pixel's centre, row 0 the
top row's). Some pictures are saved again as JPEG at quality 90, 75 and 50 with Pillow.

Writes the pictures and truth.json into the folder given (bench/figures/rendered by default):
    python3 bench/figures/render.py [folder]
Needs python3-matplotlib, python3-pil and gnuplot-nox (scripts/setup figures).
"""
import io
import json
import math
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.colors as mcolors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "rendered")

# ---- Known functions, on x in [0, 10] -----------------------------------------------------------

FUNCTIONS = {
    "wave": lambda x: np.sin(x * 0.9) * 2.0,
    "damped": lambda x: 2.5 * np.exp(-x / 4) * np.cos(x * 1.6),
    "rise": lambda x: 3.0 / (1 + np.exp(-(x - 5) * 1.4)) - 1.5,
    "bowl": lambda x: 0.09 * (x - 5) ** 2 - 1.2,
    "fall": lambda x: 1.8 - 0.33 * x,
    "bump": lambda x: 2.6 * np.exp(-((x - 6.5) ** 2) / 1.5) - 0.8,
    "ripple": lambda x: 0.6 * np.sin(x * 2.7) + 0.1 * x - 0.3,
    "beat": lambda x: 1.6 * np.sin(x * 1.9) * np.cos(x * 0.35),
}
# Log axes: x in [1, 1000] for log-log, [0, 10] for log y; all values positive.
LOG_FUNCTIONS = {
    "growth": lambda x: 0.05 * 10 ** (0.45 * x) * (1 + 0.4 * np.sin(x * 1.3)),
    "decay": lambda x: 300 * np.exp(-x * 0.8) + 0.2,
    "hump": lambda x: 5 + 40 * np.exp(-((x - 4) ** 2) / 2.5),
}
POWER_FUNCTIONS = {
    "power": lambda x: 200 * x**-1.2,
    "root": lambda x: 0.3 * x**0.6 * (1 + 0.2 * np.sin(np.log(x) * 3)),
    "knee": lambda x: 50 / (1 + (x / 30) ** 2),
}


def rgb255(colour):
    return [int(round(c * 255)) for c in mcolors.to_rgb(colour)]


def flat(points):
    return [round(float(v), 2) for p in points for v in p]


# ---- matplotlib -----------------------------------------------------------------------------


class Mpl:
    """One matplotlib figure: what to draw on it."""

    def __init__(self, name, category, style="default", dpi=100, size=(6.4, 4.8), grid=False, legend=True,
                 logy=False, loglog=False, jpeg=(), legend_loc="best"):
        self.name, self.category, self.style, self.dpi, self.size = name, category, style, dpi, size
        self.grid, self.legend, self.logy, self.loglog, self.jpeg = grid, legend, logy, loglog, jpeg
        self.legend_loc = legend_loc
        self.curves = []  # dicts: f, ls, lw, marker, ms, every, errorbar, colour, label
        self.texts = []  # (x, y, text, colour or None)

    def curve(self, f, ls="-", lw=1.5, marker="", ms=6, points=None, errorbar=False, colour=None, label=None,
              mfc=None):
        self.curves.append(dict(f=f, ls=ls, lw=lw, marker=marker, ms=ms, points=points, errorbar=errorbar,
                                colour=colour, label=label, mfc=mfc))
        return self

    def text(self, x, y, text, colour=None):
        self.texts.append((x, y, text, colour))
        return self


def label_of(c, line):
    # An error bar's line carries no legend label of its own; its container does.
    return c["label"] or (line.get_label() if not line.get_label().startswith("_") else c["f"])


def mpl_render(plan):
    with plt.style.context(plan.style):
        fig, ax = plt.subplots(figsize=plan.size, dpi=plan.dpi)
        if plan.loglog:
            functions, xs_dense = POWER_FUNCTIONS, np.logspace(0, 3, 300)
            ax.set_xscale("log")
            ax.set_yscale("log")
        elif plan.logy:
            functions, xs_dense = LOG_FUNCTIONS, np.linspace(0, 10, 300)
            ax.set_yscale("log")
        else:
            functions, xs_dense = FUNCTIONS, np.linspace(0, 10, 300)
        drawn = []
        for n, c in enumerate(plan.curves):
            f = functions[c["f"]]
            if c["points"]:
                xs = (np.logspace(0.05, 2.95, c["points"]) if plan.loglog
                      else np.linspace(0.25, 9.75, c["points"]))
            else:
                xs = xs_dense
            ys = f(xs)
            label = c["label"] or "%s %d" % (c["f"], n + 1)
            kw = dict(linestyle=c["ls"] if c["ls"] else "none", linewidth=c["lw"], label=label)
            if c["marker"]:
                kw.update(marker=c["marker"], markersize=c["ms"])
                if c["mfc"] is not None:
                    kw["markerfacecolor"] = c["mfc"]
            if c["colour"]:
                kw["color"] = c["colour"]
            if c["errorbar"]:
                err = 0.15 + 0.08 * np.abs(np.sin(xs * 2.1))
                container = ax.errorbar(xs, ys, yerr=err, capsize=3, **kw)
                line = container.lines[0]
            else:
                (line,) = ax.plot(xs, ys, **kw)
            drawn.append((c, line, xs, ys))
        for x, y, text, colour in plan.texts:
            ax.annotate(text, (x, y), color=colour if colour else None, fontsize=9)
        if plan.grid:
            ax.grid(True, which="both" if (plan.logy or plan.loglog) else "major")
        elif plan.style == "default" or plan.style == "classic":
            ax.grid(False)
        ax.set_xlabel("x")
        ax.set_ylabel("y")
        legend = ax.legend(loc=plan.legend_loc) if plan.legend else None
        fig.canvas.draw()
        width, height = fig.canvas.get_width_height()
        buffer = io.BytesIO()
        fig.savefig(buffer, format="png", dpi=plan.dpi, metadata={"Software": None})
        image = Image.open(io.BytesIO(buffer.getvalue())).convert("RGB")
        assert image.size == (width, height), (plan.name, image.size, width, height)

        def to_pixels(xs, ys):
            d = ax.transData.transform(np.column_stack([xs, ys]))
            # Agg's display origin is the bottom left corner, pixel edges on whole numbers.
            return np.column_stack([d[:, 0] - 0.5, height - d[:, 1] - 0.5])

        box = ax.get_window_extent()
        plot = [box.x0 - 0.5, height - box.y1 - 0.5, box.x1 - 0.5, height - box.y0 - 0.5]
        hidden = []
        if legend is not None and legend.get_frame_on():
            b = legend.get_window_extent()
            hidden.append([round(b.x0 - 0.5, 2), round(height - b.y1 - 0.5, 2), round(b.x1 - 0.5, 2),
                           round(height - b.y0 - 0.5, 2)])
        curves = []
        for c, line, xs, ys in drawn:
            pixels = to_pixels(xs, ys)
            has_line = line.get_linestyle() not in ("None", "none", "", " ") and line.get_linewidth() > 0
            marker = c["marker"] if c["marker"] else ""
            curves.append(dict(
                label=label_of(c, line),
                colour=rgb255(line.get_color()),
                line=round(line.get_linewidth() * plan.dpi / 72, 2) if has_line else 0,
                style=c["ls"] if has_line else "",
                marker=marker,
                marker_px=round(line.get_markersize() * plan.dpi / 72, 2) if marker else 0,
                errorbars=bool(c["errorbar"]),
                path=flat(pixels) if has_line else [],
                markers=flat(pixels) if marker else [],
            ))
        plt.close(fig)
    renderer = "matplotlib %s Agg, style %s, %d dpi" % (matplotlib.__version__, plan.style, plan.dpi)
    return image, dict(renderer=renderer, width=width, height=height, plot=[round(v, 2) for v in plot],
                       hidden=hidden, curves=curves)


# ---- gnuplot --------------------------------------------------------------------------------

GNUPLOT_COLOURS = ["#9400d3", "#009e73", "#56b4e9", "#e69f00", "#f0e442", "#0072b2", "#e51e10", "#000000"]
# Point types: filled circle, filled square, filled triangle, x, +, filled diamond.
GNUPLOT_POINTS = {"o": 7, "s": 5, "^": 9, "x": 2, "+": 1, "D": 13}
GNUPLOT_DASHES = {"-": 1, "--": 2, ":": 3, "-.": 4}


class Gp:
    def __init__(self, name, category, terminal="pngcairo", size=(640, 480), grid=False, key=True, logy=False,
                 loglog=False, jpeg=(), font=None):
        self.name, self.category, self.terminal, self.size = name, category, terminal, size
        self.grid, self.key, self.logy, self.loglog, self.jpeg, self.font = grid, key, logy, loglog, jpeg, font
        self.curves = []
        self.labels = []

    def curve(self, f, ls="-", lw=1.0, marker="", ps=1.0, points=None, colour=0, errorbar=False):
        self.curves.append(dict(f=f, ls=ls, lw=lw, marker=marker, ps=ps, points=points, colour=colour,
                                errorbar=errorbar))
        return self

    def label(self, x, y, text, colour=None):
        self.labels.append((x, y, text, colour))
        return self


def gp_axes(plan):
    if plan.loglog:
        return POWER_FUNCTIONS, (1.0, 1000.0), np.logspace(0, 3, 300)
    if plan.logy:
        return LOG_FUNCTIONS, (0.0, 10.0), np.linspace(0, 10, 300)
    return FUNCTIONS, (0.0, 10.0), np.linspace(0, 10, 300)


def gp_render(plan, workdir):
    functions, (xlo, xhi), dense = gp_axes(plan)
    series = []
    for c in plan.curves:
        if c["points"]:
            xs = (np.logspace(0.05, 2.95, c["points"]) if plan.loglog else np.linspace(0.25, 9.75, c["points"]))
        else:
            xs = dense
        series.append((c, xs, functions[c["f"]](xs)))
    ys_all = np.concatenate([s[2] for s in series])
    if plan.loglog or plan.logy:
        ylo, yhi = 10 ** math.floor(math.log10(ys_all.min())), 10 ** math.ceil(math.log10(ys_all.max()))
    else:
        pad = 0.12 * (ys_all.max() - ys_all.min())
        ylo, yhi = math.floor((ys_all.min() - pad) * 2) / 2, math.ceil((ys_all.max() + pad) * 2) / 2
    png = os.path.join(workdir, plan.name + ".png")
    lines = []
    font = ' font "%s"' % plan.font if plan.font else ""
    lines.append("set term %s size %d,%d%s" % (plan.terminal, plan.size[0], plan.size[1], font))
    lines.append("set output '%s'" % png)
    lines += ["set lmargin at screen 0.11", "set rmargin at screen 0.96", "set tmargin at screen 0.94",
              "set bmargin at screen 0.12"]
    lines.append("set xrange [%g:%g]" % (xlo, xhi))
    lines.append("set yrange [%g:%g]" % (ylo, yhi))
    if plan.loglog:
        lines.append("set logscale xy")
    elif plan.logy:
        lines.append("set logscale y")
    if plan.grid:
        lines.append("set grid" + (" mxtics mytics" if (plan.logy or plan.loglog) else ""))
        if plan.logy or plan.loglog:
            lines.append("set mytics 10")
    lines.append("set key top right" if plan.key else "unset key")
    lines.append("set xlabel 'x'")
    lines.append("set ylabel 'y'")
    for x, y, text, colour in plan.labels:
        tc = " tc rgb '%s'" % colour if colour else ""
        lines.append("set label '%s' at %g,%g%s" % (text, x, y, tc))
    plots = []
    data = []
    for n, (c, xs, ys) in enumerate(series):
        colour = GNUPLOT_COLOURS[c["colour"]]
        name = "$d%d" % n
        if c["errorbar"]:
            err = 0.15 + 0.08 * np.abs(np.sin(xs * 2.1))
            data.append("%s << EOD\n%s\nEOD" % (name, "\n".join("%.6g %.6g %.6g" % t for t in zip(xs, ys, err))))
        else:
            data.append("%s << EOD\n%s\nEOD" % (name, "\n".join("%.6g %.6g" % t for t in zip(xs, ys))))
        title = "title '%s %d'" % (c["f"], n + 1)
        style = "lw %g dt %d lc rgb '%s'" % (c["lw"], GNUPLOT_DASHES.get(c["ls"] or "-", 1), colour)
        point = "pt %d ps %g" % (GNUPLOT_POINTS[c["marker"]], c["ps"]) if c["marker"] else ""
        if c["errorbar"]:
            plots.append("%s using 1:2:3 with yerrorlines %s %s %s" % (name, style, point, title))
        elif c["marker"] and c["ls"]:
            plots.append("%s with linespoints %s %s %s" % (name, style, point, title))
        elif c["marker"]:
            plots.append("%s with points %s %s %s" % (name, style, point, title))
        else:
            plots.append("%s with lines %s %s" % (name, style, title))
    lines = data + lines
    lines.append("plot " + ", ".join(plots))
    lines.append('print GPVAL_TERM_XMIN, " ", GPVAL_TERM_XMAX, " ", GPVAL_TERM_YMIN, " ", GPVAL_TERM_YMAX')
    script = os.path.join(workdir, plan.name + ".gp")
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    result = subprocess.run(["gnuplot", script], capture_output=True, text=True, check=True)
    x0, x1, y0, y1 = (float(v) for v in result.stderr.strip().splitlines()[-1].split())
    image = Image.open(png).convert("RGB")
    width, height = image.size

    # gnuplot's terminal coordinates run up from the bottom; in both terminals a pixel centre lies
    # on whole terminal units (measured on sloped lines: within 0.05 px for cairo, 0.2 px for libgd).
    def axis(v, lo, hi, log):
        return (np.log10(v) - math.log10(lo)) / (math.log10(hi) - math.log10(lo)) if log else (v - lo) / (hi - lo)

    def to_pixels(xs, ys):
        px = x0 + axis(xs, xlo, xhi, plan.loglog) * (x1 - x0)
        py = y0 + axis(ys, ylo, yhi, plan.loglog or plan.logy) * (y1 - y0)
        return np.column_stack([px, (height - 1) - py])

    curves = []
    for c, xs, ys in series:
        pixels = to_pixels(xs, ys)
        has_line = bool(c["ls"])
        curves.append(dict(
            label="%s" % c["f"],
            colour=rgb255(GNUPLOT_COLOURS[c["colour"]]),
            line=c["lw"] if has_line else 0,
            style=c["ls"] if has_line else "",
            marker=c["marker"],
            marker_px=gp_marker_size(plan, c) if c["marker"] else 0,
            errorbars=bool(c["errorbar"]),
            path=flat(pixels) if has_line else [],
            markers=flat(pixels) if c["marker"] else [],
        ))
    version = subprocess.run(["gnuplot", "--version"], capture_output=True, text=True).stdout.strip()
    plot = [x0, (height - 1) - y1, x1, (height - 1) - y0]
    return image, dict(renderer="%s, terminal %s" % (version, plan.terminal), width=width, height=height,
                       plot=[round(v, 2) for v in plot], hidden=[], curves=curves)


_marker_sizes = {}


def gp_marker_size(plan, c):
    """The drawn size of one gnuplot point, measured on a picture holding only that point."""
    key = (plan.terminal, plan.size, c["marker"], c["ps"], c["lw"])
    if key not in _marker_sizes:
        with tempfile.TemporaryDirectory() as d:
            png = os.path.join(d, "p.png")
            script = "\n".join([
                "set term %s size %d,%d" % (plan.terminal, plan.size[0], plan.size[1]),
                "set output '%s'" % png, "unset border", "unset tics", "unset key",
                "set xrange [0:2]", "set yrange [0:2]",
                "plot '-' with points lw %g pt %d ps %g lc rgb '#000000'" % (
                    c["lw"], GNUPLOT_POINTS[c["marker"]], c["ps"]),
                "1 1", "e"])
            subprocess.run(["gnuplot"], input=script, text=True, check=True, capture_output=True)
            a = np.asarray(Image.open(png).convert("L"))
            ys, xs = np.nonzero(a < 200)
            _marker_sizes[key] = float(max(xs.max() - xs.min() + 1, ys.max() - ys.min() + 1))
    return _marker_sizes[key]


# ---- The set --------------------------------------------------------------------------------


def matplotlib_figures():
    out = []
    # Solid lines in the default style: widths 0.5-3 pt, 1-4 curves, legends inside, grids on and off.
    out.append(Mpl("mpl-lines-1", "rendered: matplotlib lines", dpi=100, legend=False)
               .curve("wave", lw=1.5))
    out.append(Mpl("mpl-lines-2", "rendered: matplotlib lines", dpi=72, grid=True, jpeg=(75,))
               .curve("wave", lw=1.0).curve("fall", lw=2.0))
    out.append(Mpl("mpl-lines-3", "rendered: matplotlib lines", dpi=150, size=(5, 3.75), jpeg=(90, 50))
               .curve("damped", lw=0.5).curve("rise", lw=1.0).curve("bowl", lw=3.0))
    out.append(Mpl("mpl-lines-4", "rendered: matplotlib lines", dpi=200, size=(4, 3), grid=True)
               .curve("beat", lw=0.8).curve("bump", lw=1.5).curve("ripple", lw=2.5).curve("fall", lw=1.2))
    out.append(Mpl("mpl-lines-5", "rendered: matplotlib lines", dpi=300, size=(3.2, 2.4), legend_loc="lower left")
               .curve("wave", lw=2.0).curve("damped", lw=1.0).curve("bowl", lw=0.5).curve("rise", lw=1.5)
               .curve("fall", lw=2.5).curve("bump", lw=1.0))
    # Other styles: the renderer's palette, background, grid and frame as each sets them.
    out.append(Mpl("mpl-ggplot", "rendered: matplotlib styles", style="ggplot", dpi=100, jpeg=(75,))
               .curve("wave").curve("rise").curve("ripple"))
    out.append(Mpl("mpl-seaborn", "rendered: matplotlib styles", style="seaborn-v0_8-whitegrid", dpi=120,
                   size=(6, 4)).curve("damped").curve("bump").curve("fall", lw=2.5))
    out.append(Mpl("mpl-seaborn-dark", "rendered: matplotlib styles", style="seaborn-v0_8-darkgrid", dpi=90)
               .curve("beat", lw=1.2).curve("bowl", lw=2.0))
    out.append(Mpl("mpl-classic", "rendered: matplotlib styles", style="classic", dpi=80, jpeg=(50,))
               .curve("wave").curve("damped").curve("rise", lw=2.0))
    out.append(Mpl("mpl-grayscale", "rendered: matplotlib styles", style="grayscale", dpi=100)
               .curve("ripple", lw=1.5).curve("rise", lw=2.0).curve("bowl", lw=1.0))
    # Dashes and dots.
    out.append(Mpl("mpl-dashes-1", "rendered: matplotlib dashes", dpi=100, grid=True, jpeg=(90,))
               .curve("wave", ls="--", lw=1.5).curve("fall", ls=":", lw=2.0).curve("bump", ls="-.", lw=1.5))
    out.append(Mpl("mpl-dashes-2", "rendered: matplotlib dashes", dpi=150, size=(5, 3.5), style="ggplot")
               .curve("damped", ls="--", lw=1.0).curve("ripple", ls=":", lw=3.0))
    out.append(Mpl("mpl-dashes-3", "rendered: matplotlib dashes", dpi=72, legend=False)
               .curve("beat", ls="-.", lw=2.0).curve("rise", ls="--", lw=0.8).curve("bowl", ls=":", lw=1.2))
    # Markers with and without lines, sizes 3-10 pt.
    out.append(Mpl("mpl-markers-1", "rendered: matplotlib markers", dpi=100, jpeg=(75,))
               .curve("wave", ls="", marker="o", ms=6, points=25)
               .curve("fall", ls="", marker="s", ms=5, points=20)
               .curve("bump", ls="", marker="^", ms=8, points=18))
    out.append(Mpl("mpl-markers-2", "rendered: matplotlib markers", dpi=150, size=(5, 3.75), grid=True)
               .curve("damped", ls="-", lw=1.0, marker="o", ms=4, points=30)
               .curve("rise", ls="-", lw=1.5, marker="D", ms=6, points=16))
    out.append(Mpl("mpl-markers-3", "rendered: matplotlib markers", dpi=100, style="seaborn-v0_8-whitegrid")
               .curve("ripple", ls="", marker="x", ms=7, points=24)
               .curve("bowl", ls="", marker="+", ms=9, points=22)
               .curve("beat", ls="--", lw=1.0, marker="s", ms=3, points=35))
    out.append(Mpl("mpl-markers-4", "rendered: matplotlib markers", dpi=200, size=(4, 3), jpeg=(90,))
               .curve("wave", ls="-", lw=2.0, marker="^", ms=10, points=12)
               .curve("fall", ls="", marker="o", ms=3, points=40, mfc="none"))
    # Log axes.
    out.append(Mpl("mpl-logy", "rendered: matplotlib log axes", dpi=100, logy=True, grid=True)
               .curve("growth", lw=1.5).curve("decay", lw=1.0).curve("hump", ls="--", lw=2.0))
    out.append(Mpl("mpl-loglog", "rendered: matplotlib log axes", dpi=120, loglog=True, grid=True, jpeg=(75,))
               .curve("power", lw=2.0).curve("root", lw=1.0, marker="o", ms=5, points=20).curve("knee", ls=":"))
    out.append(Mpl("mpl-loglog-2", "rendered: matplotlib log axes", dpi=72, loglog=True, style="classic")
               .curve("power", ls="", marker="s", ms=5, points=15).curve("knee", lw=1.5))
    # Error bars and text beside the curves.
    out.append(Mpl("mpl-errorbars", "rendered: matplotlib errorbars, text", dpi=100)
               .curve("wave", lw=1.0, marker="o", ms=4, points=15, errorbar=True)
               .curve("rise", lw=1.5, marker="s", ms=4, points=12, errorbar=True))
    out.append(Mpl("mpl-text", "rendered: matplotlib errorbars, text", dpi=130, size=(6, 4), jpeg=(50,))
               .curve("damped", lw=1.5).curve("bowl", lw=1.5).curve("fall", lw=2.0)
               .text(1.2, 1.9, "peak A", "C0").text(6.0, 0.2, "minimum", "C1").text(7.5, -0.9, "y = 1.8 - x/3")
               .text(3.0, -1.6, "noise floor", "0.4"))
    return out


def gnuplot_figures():
    out = []
    out.append(Gp("gp-cairo-lines-1", "rendered: gnuplot pngcairo", jpeg=(75,))
               .curve("wave", lw=1, colour=0).curve("fall", lw=2, colour=1))
    out.append(Gp("gp-cairo-lines-2", "rendered: gnuplot pngcairo", size=(800, 600), grid=True)
               .curve("damped", lw=1.5, colour=2).curve("rise", lw=1, colour=3).curve("bowl", lw=3, colour=5))
    out.append(Gp("gp-cairo-lines-3", "rendered: gnuplot pngcairo", size=(1200, 900), jpeg=(90, 50))
               .curve("beat", lw=2, colour=6).curve("bump", lw=1, colour=0).curve("ripple", lw=2.5, colour=1)
               .curve("fall", lw=1.5, colour=4).curve("wave", lw=1, colour=7))
    out.append(Gp("gp-cairo-dashes", "rendered: gnuplot pngcairo", grid=True)
               .curve("wave", ls="--", lw=1.5, colour=0).curve("fall", ls=":", lw=2, colour=1)
               .curve("bump", ls="-.", lw=1.5, colour=6))
    out.append(Gp("gp-gd-lines-1", "rendered: gnuplot png (libgd)", terminal="png", jpeg=(75,))
               .curve("wave", lw=1, colour=0).curve("rise", lw=2, colour=1).curve("bowl", lw=1, colour=3))
    out.append(Gp("gp-gd-lines-2", "rendered: gnuplot png (libgd)", terminal="png", size=(900, 600), grid=True)
               .curve("damped", lw=3, colour=5).curve("ripple", lw=1, colour=6).curve("fall", lw=2, colour=2))
    out.append(Gp("gp-cairo-markers", "rendered: gnuplot markers", jpeg=(75,))
               .curve("wave", ls="", marker="o", ps=1.0, points=25, colour=0)
               .curve("fall", ls="", marker="s", ps=0.8, points=20, colour=1)
               .curve("bump", ls="-", lw=1, marker="^", ps=1.2, points=16, colour=6))
    out.append(Gp("gp-cairo-markers-2", "rendered: gnuplot markers", size=(800, 600))
               .curve("damped", ls="", marker="x", ps=1.5, points=24, colour=2)
               .curve("bowl", ls="", marker="+", ps=1.5, points=22, colour=3)
               .curve("rise", ls="-", lw=1.5, marker="D", ps=1.0, points=14, colour=5))
    out.append(Gp("gp-gd-markers", "rendered: gnuplot markers", terminal="png")
               .curve("wave", ls="", marker="o", ps=1.5, points=20, colour=0)
               .curve("ripple", ls="-", lw=1, marker="s", ps=1.0, points=18, colour=6))
    out.append(Gp("gp-cairo-logy", "rendered: gnuplot log axes", logy=True, grid=True)
               .curve("growth", lw=1.5, colour=0).curve("decay", lw=1, colour=1).curve("hump", ls="--", lw=2, colour=6))
    out.append(Gp("gp-cairo-loglog", "rendered: gnuplot log axes", loglog=True, grid=True, size=(800, 600), jpeg=(75,))
               .curve("power", lw=2, colour=5).curve("root", lw=1, marker="o", ps=0.8, points=18, colour=3)
               .curve("knee", ls=":", lw=1.5, colour=2))
    out.append(Gp("gp-errorbars", "rendered: gnuplot errorbars, text")
               .curve("wave", lw=1, marker="o", ps=0.8, points=15, colour=0, errorbar=True)
               .curve("rise", lw=1.5, marker="s", ps=0.8, points=12, colour=1, errorbar=True)
               .label(1.0, 2.2, "peak", GNUPLOT_COLOURS[0]).label(6.5, 0.0, "rise 2", GNUPLOT_COLOURS[1]))
    return out


def jpeg_category(category, quality):
    # "rendered: matplotlib lines" -> "rendered: matplotlib JPEG 75"
    return "rendered: %s JPEG %d" % (category.split(":")[1].split()[0], quality)


def main():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith((".png", ".jpg", ".json")):
            os.remove(os.path.join(OUT, old))
    entries, copies = [], []
    with tempfile.TemporaryDirectory() as work:
        for plan in matplotlib_figures() + gnuplot_figures():
            image, truth = mpl_render(plan) if isinstance(plan, Mpl) else gp_render(plan, work)
            colours = [tuple(c["colour"]) for c in truth["curves"]]
            assert len(set(colours)) == len(colours), "each curve of a figure has a colour of its own: " + plan.name
            image.save(os.path.join(OUT, plan.name + ".png"), optimize=True)
            entries.append(dict(file=plan.name + ".png", category=plan.category, **truth))
            for q in plan.jpeg:
                name = "%s-q%d.jpg" % (plan.name, q)
                image.save(os.path.join(OUT, name), quality=q)
                copies.append(dict(file=name, category=jpeg_category(plan.category, q), quality=q,
                                   truth_of=plan.name + ".png"))
    # The copies after the pictures, matplotlib's then gnuplot's, quality 90 down to 50.
    copies.sort(key=lambda c: (not c["file"].startswith("mpl"), -c["quality"]))
    entries += copies
    with open(os.path.join(OUT, "truth.json"), "w") as f:
        json.dump(dict(about="Curves drawn by other plotting programs from known functions: bench/figures/render.py. "
                             "Coordinates are picture pixels, pixel centres at whole numbers; path and markers "
                             "are flat lists x0, y0, x1, y1, ...; line is the pen's width in pixels (matplotlib) "
                             "or gnuplot's lw; marker_px the symbol's drawn size; hidden the legend boxes "
                             "painted over the curves. A JPEG copy names the picture whose truth it shares.",
                       figures=entries), f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
