#!/usr/bin/env python3
"""What the heap of a process held at its peak, by kind of memory, for one or more heaptrack
recordings side by side (e.g. the app playing and the bare player): each allocation's backtrace is
put in the first kind whose pattern it matches, in the order below.

Memory the QML engine's JavaScript heap and the GL driver map for themselves is not a heap
allocation and is not counted here; bench/rss_breakdown.sh shows it among the anonymous mappings.
usage: bench/heap_kinds.py <recording.zst> [<recording.zst> ...]"""
import collections
import os
import re
import subprocess
import sys
import tempfile

KINDS = [
    ('video decoding (GStreamer, libav)', r'gst_|av_malloc|avcodec|libav'),
    ('glyph caches (distance fields)', r'DistanceField'),
    ('glyph caches (bitmaps)', r'TextureGlyphCache'),
    ('decoded pictures', r'QImageReader|NetworkImage'),
    ('picture textures', r'QSGPlainTexture|QSGTexture|commitTextureOperations'),
    ('shaders and pipelines', r'ensurePipelineState|QShader|QOpenGLProgramBinaryCache|ShaderManager'),
    ('other GL/RHI resources', r'QRhi'),
    ('QML types and compilation units', r'QQmlTypeLoader|QQmlTypeData|QV4::CompiledData|QQmlDataBlob|CachedQmlUnit'),
    ('QML objects', r'QQmlObjectCreator|QQmlComponent::create|QQmlIncubator|QQmlDelegateModel|QQuickItemView|QQuickLoader'),
    ('scene graph nodes and batches', r'updatePaintNode|QSGBatchRenderer|QQuickWindowPrivate::sync'),
    ('text layout and fonts', r'QTextLayout|QTextEngine|QFont|FT_|hb_'),
    ('network', r'QNetwork|QHttp|QSsl|QTcp|QAbstractSocket'),
]


def kinds_of(recording):
    with tempfile.NamedTemporaryFile(suffix='.stacks', delete=False) as out:
        stacks = out.name
    try:
        subprocess.run(['heaptrack_print', '-p', '0', '-a', '0', '-T', '0', '-l', '0',
                        '--flamegraph-cost-type', 'peak', '-F', stacks, recording],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        totals = collections.Counter()
        with open(stacks, encoding='utf-8', errors='replace') as f:
            for line in f:
                stack, _, cost = line.rstrip().rpartition(' ')
                kind = next((name for name, rx in KINDS if re.search(rx, stack)), 'other')
                totals[kind] += int(cost)
        return totals
    finally:
        os.unlink(stacks)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    columns = [(re.sub(r'(\.heaptrack)?\.(zst|gz)$', '', os.path.basename(r)), kinds_of(r)) for r in sys.argv[1:]]
    names = [name for name, _ in KINDS] + ['other']
    print(f"{'MiB at the peak':36s}" + ''.join(f'{label[:12]:>13s}' for label, _ in columns))
    for name in names:
        if any(totals[name] for _, totals in columns):
            print(f'{name:36s}' + ''.join(f'{totals[name] / 1048576:13.1f}' for _, totals in columns))
    print(f"{'total':36s}" + ''.join(f'{sum(t.values()) / 1048576:13.1f}' for _, t in columns))


if __name__ == '__main__':
    main()
