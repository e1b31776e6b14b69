#!/usr/bin/env python3
"""Compares the two ways of --resave on mutated corpus books.

    tools/resave-routes.py [--binary build/app/quillfold] [--corpus ../shared/corpus]
                           [--cases 300] [--random-state 1] [--keep /tmp/quillfold-routes]

--resave writes most books straight from the reader's markup and leaves the others to a
page, as QUILLFOLD_RESAVE_PAGE=1 makes it do for every book. Each case puts a few
snippets (odd nesting, tables, links in links, comments, entities, line breaks,
HTML names, text in unexpected places) at random places of a corpus book and resaves it
both ways; the two outputs must be the same bytes. Prints how many cases took which way
and keeps every case whose outputs or exit statuses differ.
"""

import argparse
import os
import random
import re
import subprocess
import sys

SNIPPETS = [
    '<p>a<table><tr><td>x</td></tr></table>b</p>', '<table><tr><td>c</td><th>h</th></tr></table>',
    '<table>t<tr><td>x</td></tr></table>', '<table><col/><tr><td>x</td></tr><col/></table>',
    '<a l:href="#q">l<a l:href="#r">m</a></a>', '<strong><emphasis>x</emphasis></strong>',
    '<p>in<p>ner</p>side</p>', '<!-- c -->', '<!-->x-->', '<!--->y-->', '<!-- a\r\nb -->',
    '&amp;&lt;&gt;&#13;&#10;&#9;&#xA0;&#x1F600;', 'text', ' ', '\r\n', '<empty-line/>',
    '<image l:href="#x.png"/>', '<image/>', '<image l:href="#a">t</image>', '<td>c</td>',
    '<tr><td>r</td></tr>', '<th>h</th>', '<col/>', '<br/>', '<div>d</div>', '<img src="#a"/>',
    '<p STYLE="x">s</p>', '<p id="a" ID="b">d</p>', '<p onclick="x">o</p>',
    '<a l:href="javascript:x">j</a>', '<span>s</span>', '<style>st</style>', '<code>c</code>',
    '<sub>s</sub><sup>p</sup>', '<strikethrough>s</strikethrough>',
    '<section><p>s</p></section>', '<title><p>t</p></title>',
    '<poem><stanza><v>v</v></stanza></poem>', '<cite><p>c</p><text-author>a</text-author></cite>',
    '<epigraph><p>e</p></epigraph>', '<subtitle>s</subtitle>',
    '<foo:bar xmlns:foo="u">x</foo:bar>', '<Table><TR><TD>up</TD></TR></Table>', '<P>up</P>',
    '<html>h</html>', '<body>b</body>', '<head>h</head>', '<script>s</script>',
    '<textarea>t</textarea>', '<select><option>o</option></select>', '<b>b</b>', '<i>i</i>',
    '<strong><strong><strong><strong>deep</strong></strong></strong></strong>',
    '<a l:href="#x"><table><tr><td><a l:href="#y">i</a></td></tr></table></a>',
    '<table><tr><td><table><tr><td>n</td></tr></table></td></tr></table>', '<p>\u00a0</p>',
    '<p>   </p>', '<text-author><p>x</p><p>y</p></text-author>', '<v><p>z</p></v>',
    '<td><p>q</p></td>', '<table><tr><td>a</td></tr>tail</table>',
    '<table><!--c--><tr><!--d--><td>a</td><!--e--></tr></table>',
    '<code> a\t  b\n c </code>', '<?pi some-->data?>', '<!--?c?-->', '<p>x<empty-line/>y</p>',
    '<p><strong>x<empty-line/>y</strong></p>', '<q:n xmlns:q="urn:q" q:a="1">z</q:n>',
    '<table> <tr> <td> a </td> </tr> </table>',
    '<emphasis><table><tr><td>x</td></tr></table></emphasis>', '<plaintext>p</plaintext>',
    '<xmp>x</xmp>', '<noscript>n</noscript>', '<svg>s</svg>', '<template>t</template>',
    '<nobr>n</nobr>', '<button>b</button>', '<li>l</li>', '<h1>h</h1>', '<caption>c</caption>',
]


def mutate(data, rnd):
    body = data.find(b'<body')
    starts = [m.start() for m in re.finditer(rb'<(?![?!/])', data) if m.start() > body]
    if not starts:
        return data
    for _ in range(rnd.randint(1, 4)):
        pos = rnd.choice(starts)
        snippet = rnd.choice(SNIPPETS)
        if rnd.random() < 0.3:
            snippet = rnd.choice(SNIPPETS) + snippet + rnd.choice(SNIPPETS)
        piece = snippet.encode('utf-8')
        data = data[:pos] + piece + data[pos:]
        starts = [s if s < pos else s + len(piece) for s in starts]
    return data


def resave(binary, book, out, page):
    env = dict(os.environ, QUILLFOLD_RESAVE_TIMES='1')
    env.pop('QUILLFOLD_RESAVE_PAGE', None)
    if page:
        env['QUILLFOLD_RESAVE_PAGE'] = '1'
    result = subprocess.run([binary, '--resave', book, out], env=env, capture_output=True,
                            timeout=300)
    return result.returncode, result.stderr.decode('utf-8', 'replace')


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--binary', default=os.path.join(top, 'build/app/quillfold'))
    parser.add_argument('--corpus', default=os.path.join(top, '../shared/corpus'))
    parser.add_argument('--cases', type=int, default=300)
    parser.add_argument('--random-state', type=int, default=1)
    parser.add_argument('--keep', default='/tmp/quillfold-routes')
    args = parser.parse_args()

    books = []
    for folder, _, files in os.walk(args.corpus):
        books += [os.path.join(folder, f) for f in files
                  if f.endswith('.fb2') and os.path.getsize(os.path.join(folder, f)) < 400000]
    if not books:
        sys.exit('no books in %s' % args.corpus)
    books.sort()
    os.makedirs(args.keep, exist_ok=True)
    rnd = random.Random(args.random_state)
    counts = {'direct': 0, 'page': 0, 'refused by the reader': 0, 'different': 0}
    case = os.path.join(args.keep, 'case.fb2')
    for n in range(args.cases):
        with open(rnd.choice(books), 'rb') as f:
            data = mutate(f.read(), rnd)
        with open(case, 'wb') as f:
            f.write(data)
        direct_out = os.path.join(args.keep, 'direct.fb2')
        page_out = os.path.join(args.keep, 'page.fb2')
        direct_status, messages = resave(args.binary, case, direct_out, False)
        page_status, _ = resave(args.binary, case, page_out, True)
        same = direct_status == page_status
        if same and direct_status == 0:
            with open(direct_out, 'rb') as a, open(page_out, 'rb') as b:
                same = a.read() == b.read()
        if not same:
            counts['different'] += 1
            kept = os.path.join(args.keep, 'different-%d-%d.fb2' % (args.random_state, n))
            with open(kept, 'wb') as f:
                f.write(data)
            print('different:', kept, flush=True)
        elif direct_status != 0:
            counts['refused by the reader'] += 1
        elif 'through the page' in messages:
            counts['page'] += 1
        else:
            counts['direct'] += 1
    print('%d cases: %s' % (args.cases, ', '.join('%s %d' % kv for kv in counts.items())))
    sys.exit(1 if counts['different'] else 0)


if __name__ == '__main__':
    main()
