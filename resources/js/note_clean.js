// Run with the body of the footnote dialog's text as `this`: gives its content as
// paragraphs of the editing markup. Only paragraphs, empty paragraphs and the inline
// formatting of the editing markup are kept, none of them with an attribute: links,
// pictures and every other element give up their text alone; scripts, styles, frames
// and comments give nothing. The result is made of new nodes only, so its markup holds
// nothing but those elements and escaped text.
(function (root) {
    var inline = {
        B: 'b', STRONG: 'b', I: 'i', EM: 'i', S: 'strike', STRIKE: 'strike', DEL: 'strike',
        SUB: 'sub', SUP: 'sup', TT: 'tt', CODE: 'tt', KBD: 'tt', SAMP: 'tt'
    };
    var dropped = {
        SCRIPT: 1, STYLE: 1, HEAD: 1, TITLE: 1, NOSCRIPT: 1, TEMPLATE: 1, OBJECT: 1,
        EMBED: 1, APPLET: 1, IFRAME: 1, FRAME: 1, FRAMESET: 1, IMG: 1, SVG: 1, MATH: 1,
        AUDIO: 1, VIDEO: 1, CANVAS: 1, INPUT: 1, SELECT: 1, TEXTAREA: 1, BUTTON: 1
    };
    var blocks = {
        P: 1, DIV: 1, H1: 1, H2: 1, H3: 1, H4: 1, H5: 1, H6: 1, LI: 1, UL: 1, OL: 1, DL: 1,
        DT: 1, DD: 1, BLOCKQUOTE: 1, PRE: 1, TABLE: 1, TR: 1, TD: 1, TH: 1, CENTER: 1,
        ADDRESS: 1, ARTICLE: 1, SECTION: 1, HEADER: 1, FOOTER: 1, ASIDE: 1, NAV: 1,
        FIGURE: 1, FIGCAPTION: 1, HR: 1
    };

    var out = document.createElement('div');
    var para = null; // the paragraph being filled, null between paragraphs
    var open = []; // the formatting elements open in it, outermost first

    function endParagraph() {
        para = null;
        open = [];
    }

    function emptyParagraph() {
        var p = document.createElement('p');
        p.appendChild(document.createElement('br'));
        out.appendChild(p);
    }

    function addText(text, formats) {
        if (!para) {
            para = document.createElement('p');
            out.appendChild(para);
            open = [];
        }
        var n = 0;
        while (n < open.length && n < formats.length && open[n].tagName.toLowerCase() === formats[n])
            ++n;
        open.length = n;
        var parent = n ? open[n - 1] : para;
        for (var i = n; i < formats.length; ++i) {
            var e = document.createElement(formats[i]);
            parent.appendChild(e);
            open.push(e);
            parent = e;
        }
        parent.appendChild(document.createTextNode(text));
    }

    function walk(node, formats) {
        for (var c = node.firstChild; c; c = c.nextSibling) {
            if (c.nodeType === 3) {
                if (c.data.length)
                    addText(c.data, formats);
                continue;
            }
            if (c.nodeType !== 1)
                continue;
            // Elements of other namespaces (svg, math) report lower-case names.
            var tag = String(c.tagName).toUpperCase();
            if (dropped[tag])
                continue;
            if (tag === 'BR') {
                // A line break ends the paragraph it stands in; one with no paragraph
                // to end (first in a block, or after another break) is an empty line.
                if (para)
                    endParagraph();
                else
                    emptyParagraph();
                continue;
            }
            if (blocks[tag]) {
                endParagraph();
                walk(c, formats);
                endParagraph();
                continue;
            }
            var format = inline[tag];
            if (format && formats.indexOf(format) < 0)
                walk(c, formats.concat([format]));
            else
                walk(c, formats);
        }
    }

    walk(root, []);

    // Paragraphs that hold no text at the ends are no content of the note.
    function blank(p) {
        return !/\S/.test(p.textContent);
    }
    while (out.firstChild && out.firstChild !== out.lastChild && blank(out.firstChild))
        out.removeChild(out.firstChild);
    while (out.lastChild && out.lastChild !== out.firstChild && blank(out.lastChild))
        out.removeChild(out.lastChild);
    // A note with no text at all still has one (empty) paragraph.
    if (out.firstChild && blank(out.firstChild))
        out.removeChild(out.firstChild);
    if (!out.firstChild)
        emptyParagraph();
    return out.innerHTML;
})(this);
