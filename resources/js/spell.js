// Spelling in the text view without changing the document: words are found through
// ranges over the text nodes, and only their screen rectangles or a selection come out.
// The page's window object `fbspell` answers which words are misspelled:
// fbspell.misspelled(text) gives [start, length, ...]; fbspell.first(text, from) gives
// [start, length] of the first misspelled word at or after `from`, or [].
//
// fbSpellMarks(width, height): [left, top, width, height, ...] of the misspelled words
// of the blocks in the visible part of the page, in viewport coordinates.
// fbSpellWordAt(x, y): [block text, offset] under the viewport point, or [].
// fbSpellSelectAt(x, y, start, end): selects that stretch of the block at the point.
// fbSpellNext(fromStart): selects the first misspelled word after the selection and
// tells whether there was one; with `fromStart`, the first one from the start of the book
// up to the block of the selection, which the search after it has already seen.

var fbSpellInline = {
    "A": 1, "B": 1, "STRONG": 1, "I": 1, "EM": 1, "STRIKE": 1, "S": 1, "SUP": 1, "SUB": 1,
    "SPAN": 1, "U": 1, "FONT": 1, "TT": 1, "CODE": 1
};

function fbSpellBlock(node) {
    var e = node.parentNode;
    while (e && e.nodeType === 1 && fbSpellInline[e.tagName])
        e = e.parentNode;
    return e;
}

// Only the bodies are checked: not the hidden description nor the style sheet.
function fbSpellInBody(block) {
    for (var e = block; e && e.nodeType === 1; e = e.parentNode) {
        if (e.tagName === "FB:BODY")
            return true;
    }
    return false;
}

// Code is no prose: its text stands in the block's text as blanks of the same length.
function fbSpellInCode(node, block) {
    for (var e = node.parentNode; e && e !== block; e = e.parentNode) {
        if (e.tagName === "TT" || e.tagName === "CODE")
            return true;
    }
    return false;
}

function fbSpellWalker() {
    return document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null, false);
}

// The text of the block that holds text node `node`, from `node` on, or from the block's
// first text node when `whole` is set.
function fbSpellCollect(walker, node, whole) {
    var block = fbSpellBlock(node);
    if (whole) {
        walker.currentNode = block;
        var first = walker.nextNode();
        if (first && fbSpellBlock(first) === block)
            node = first;
    }
    walker.currentNode = node;
    var c = { block: block, nodes: [], starts: [], text: "", next: null };
    for (; node && fbSpellBlock(node) === block; node = walker.nextNode()) {
        c.nodes.push(node);
        c.starts.push(c.text.length);
        var t = node.nodeValue;
        c.text += fbSpellInCode(node, block) ? new Array(t.length + 1).join(" ") : t;
    }
    c.next = node;
    return c;
}

function fbSpellPoint(c, pos, isEnd) {
    var i = c.nodes.length - 1;
    while (i > 0 && (c.starts[i] > pos || (isEnd && c.starts[i] === pos)))
        --i;
    return [c.nodes[i], pos - c.starts[i]];
}

function fbSpellRange(c, start, end) {
    var a = fbSpellPoint(c, start, false);
    var b = fbSpellPoint(c, end, true);
    var r = document.createRange();
    r.setStart(a[0], a[1]);
    r.setEnd(b[0], b[1]);
    return r;
}

// The first text node at or after a DOM position.
function fbSpellTextAt(walker, container, offset) {
    if (container.nodeType === 3)
        return container;
    var child = container.childNodes[offset];
    walker.currentNode = child || container;
    if (child && child.nodeType === 3)
        return child;
    return walker.nextNode();
}

function fbSpellCaret(x, y) {
    var r = document.caretRangeFromPoint(x, y);
    return r ? r : null;
}

function fbSpellMarks(width, height) {
    var walker = fbSpellWalker();
    var node = null;
    for (var y = 1; y < height && !node; y += 16) {
        var r = fbSpellCaret(width / 2, y) || fbSpellCaret(8, y);
        if (r)
            node = fbSpellTextAt(walker, r.startContainer, r.startOffset);
    }
    var result = [];
    for (var count = 0; node && count < 5000; ++count) {
        var c = fbSpellCollect(walker, node, count === 0);
        node = c.next;
        if (!c.nodes.length || !fbSpellInBody(c.block))
            continue;
        var box = c.block.getBoundingClientRect();
        if (box.top > height)
            break;
        // The blanks between blocks need no speller.
        if (box.bottom < 0 || !/\S/.test(c.text))
            continue;
        var marks = fbspell.misspelled(c.text);
        for (var i = 0; i + 1 < marks.length; i += 2) {
            var rects = fbSpellRange(c, marks[i], marks[i] + marks[i + 1]).getClientRects();
            // A word over several inline boxes on one line is one mark.
            var last = null;
            for (var j = 0; j < rects.length; ++j) {
                var q = rects[j];
                if (q.bottom < 0 || q.top > height || q.width <= 0)
                    continue;
                if (last && Math.abs(last[1] + last[3] - q.bottom) < 1
                        && q.left <= last[0] + last[2] + 1) {
                    var right = Math.max(last[0] + last[2], q.right);
                    last[1] = Math.min(last[1], q.top);
                    last[3] = q.bottom - last[1];
                    last[2] = right - last[0];
                    continue;
                }
                if (last)
                    result.push(last[0], last[1], last[2], last[3]);
                last = [q.left, q.top, q.width, q.height];
            }
            if (last)
                result.push(last[0], last[1], last[2], last[3]);
        }
    }
    return result;
}

function fbSpellAtPoint(x, y) {
    var r = fbSpellCaret(x, y);
    if (!r || r.startContainer.nodeType !== 3)
        return null;
    var walker = fbSpellWalker();
    var c = fbSpellCollect(walker, r.startContainer, true);
    var i = c.nodes.indexOf(r.startContainer);
    if (i < 0 || !fbSpellInBody(c.block))
        return null;
    c.offset = c.starts[i] + r.startOffset;
    return c;
}

function fbSpellWordAt(x, y) {
    var c = fbSpellAtPoint(x, y);
    return c ? [c.text, c.offset] : [];
}

function fbSpellSelect(c, start, end) {
    var s = document.getSelection();
    s.removeAllRanges();
    s.addRange(fbSpellRange(c, start, end));
}

function fbSpellSelectAt(x, y, start, end) {
    var c = fbSpellAtPoint(x, y);
    if (!c || end > c.text.length)
        return false;
    fbSpellSelect(c, start, end);
    return true;
}

function fbSpellNext(fromStart) {
    var walker = fbSpellWalker();
    var node = null;
    var from = 0;
    var s = document.getSelection();
    if (!fromStart && s.rangeCount) {
        var r = s.getRangeAt(0);
        node = fbSpellTextAt(walker, r.endContainer, r.endOffset);
        // The block is taken from its start; its words before the caret are not due,
        // also when the caret stands between two elements of it.
        if (node) {
            var c0 = fbSpellCollect(walker, node, true);
            var k = c0.nodes.indexOf(node);
            if (k >= 0)
                from = c0.starts[k] + (node === r.endContainer ? r.endOffset : 0);
        }
    } else {
        var stop = null;
        if (s.rangeCount) {
            var e0 = s.getRangeAt(0);
            var t0 = fbSpellTextAt(fbSpellWalker(), e0.endContainer, e0.endOffset);
            stop = t0 ? fbSpellBlock(t0) : null;
        }
        walker.currentNode = document.body;
        node = walker.nextNode();
    }
    // Blocks go to the speller in batches, one call for many paragraphs.
    var limit = 65536;
    var whole = !!node && !fromStart;
    while (node) {
        var batch = [];
        var text = "";
        while (node && text.length < limit) {
            var c = fbSpellCollect(walker, node, whole);
            whole = false;
            node = c.next;
            if (stop && c.block === stop)
                node = null;
            if (!c.nodes.length || !/\S/.test(c.text) || !fbSpellInBody(c.block))
                continue;
            c.base = text.length;
            batch.push(c);
            text += c.text + "\n";
        }
        var hit = batch.length ? fbspell.first(text, from) : [];
        from = 0;
        if (hit.length === 2) {
            var k = batch.length - 1;
            while (k > 0 && batch[k].base > hit[0])
                --k;
            var b = batch[k];
            fbSpellSelect(b, hit[0] - b.base, hit[0] - b.base + hit[1]);
            var e = fbSpellPoint(b, hit[0] - b.base, false)[0].parentNode;
            if (e && e.scrollIntoViewIfNeeded)
                e.scrollIntoViewIfNeeded(true);
            return true;
        }
    }
    return false;
}
