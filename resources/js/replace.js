// Find and replace in the text of the book's bodies. The program does the matching on
// the texts this script lists; the script maps the selection onto them, selects a
// stretch of text, and changes and restores node texts for the undo stack. Only the
// data of text nodes is ever changed: no element, tag or attribute is touched.
//
// Values made by the user (the new texts) never appear in a script: they are read
// from the object the program adds to the window as fbReplaceData.
(function () {
    // An element with that id or name is reachable as a window property too, so the
    // object is recognised by its functions.
    if (window.fbReplace && typeof window.fbReplace.collect === "function")
        return true;

    // Elements that only hold other blocks: a text node standing directly in one of them
    // is the white space between blocks, which means nothing in a book.
    var containers = /^(HTML|BODY|TABLE|TBODY|THEAD|TFOOT|TR|FB:.*)$/;
    // Inline formatting: the text inside belongs to the paragraph around it.
    var inline = /^(B|I|S|STRIKE|SUB|SUP|TT|SPAN|A|U|EM|STRONG|CODE|FONT)$/;

    var nodes = [];
    var records = [];

    function isText(node) {
        if (/\S/.test(node.data))
            return true;
        var parent = node.parentNode;
        return !(parent && containers.test(String(parent.tagName).toUpperCase()));
    }

    function block(node) {
        var e = node.parentNode;
        while (e && e.tagName && inline.test(String(e.tagName).toUpperCase()))
            e = e.parentNode;
        return e;
    }

    // The book's bodies, the notes included; the description has its own editor.
    function roots() {
        var result = [];
        var body = document.body;
        if (!body)
            return result;
        for (var e = body.firstElementChild; e; e = e.nextElementSibling) {
            if (String(e.tagName).toUpperCase() === "FB:BODY")
                result.push(e);
        }
        return result;
    }

    // The link (a note reference, for one) inside block `b` that holds the node, or null.
    function link(node, b) {
        for (var e = node.parentNode; e && e !== b; e = e.parentNode) {
            if (String(e.tagName).toUpperCase() === "A")
                return e;
        }
        return null;
    }

    // [texts, breaks, joined, links]: the texts of the text nodes in document order; for
    // each one 1 when it starts another block than the text before it, 0 when it goes on
    // with it; 1 when it stands right after the text before it, with no element between
    // them (an edit that took an element out of the text leaves the text split there);
    // and 1 when it is in another link of its block than the text before it, or one is
    // in a link and the other not.
    function collect() {
        nodes = [];
        var texts = [];
        var breaks = [];
        var joined = [];
        var links = [];
        var last = null;
        var lastLink = null;
        var previous = null;
        var bodies = roots();
        for (var i = 0; i < bodies.length; ++i) {
            var walker = document.createTreeWalker(bodies[i], NodeFilter.SHOW_TEXT, null, false);
            for (var n = walker.nextNode(); n; n = walker.nextNode()) {
                if (!isText(n))
                    continue;
                var b = block(n);
                var a = link(n, b);
                nodes.push(n);
                texts.push(n.data);
                breaks.push(b === last ? 0 : 1);
                joined.push(previous !== null && n.previousSibling === previous ? 1 : 0);
                links.push(b === last && a !== lastLink ? 1 : 0);
                last = b;
                lastLink = a;
                previous = n;
            }
        }
        return [texts, breaks, joined, links];
    }

    // A boundary point as [i, k]: k characters into the i-th listed text node. A point
    // outside the listed nodes stands at the start of the next listed node ([n, 0] past
    // the last one).
    function point(container, offset) {
        var range = document.createRange();
        range.setStart(container, offset);
        var low = 0;
        var high = nodes.length;
        while (low < high) {
            var mid = (low + high) >> 1;
            if (range.comparePoint(nodes[mid], 0) >= 0)
                high = mid;
            else
                low = mid + 1;
        }
        if (low > 0 && nodes[low - 1] === container)
            return [low - 1, offset];
        return [low, 0];
    }

    function selection() {
        var s = window.getSelection();
        if (!s.rangeCount)
            return [];
        var r = s.getRangeAt(0);
        return point(r.startContainer, r.startOffset).concat(point(r.endContainer, r.endOffset));
    }

    function select(i, a, j, b) {
        if (!nodes[i] || !nodes[j])
            return false;
        var range = document.createRange();
        range.setStart(nodes[i], Math.min(a, nodes[i].length));
        range.setEnd(nodes[j], Math.min(b, nodes[j].length));
        var s = window.getSelection();
        s.removeAllRanges();
        s.addRange(range);
        var e = nodes[i].parentNode;
        if (e && typeof e.scrollIntoViewIfNeeded === "function")
            e.scrollIntoViewIfNeeded();
        return true;
    }

    // Setting the selection anew ends the engine's typing step, so that text typed after
    // a replacement is not merged into an edit made before it.
    function closeTyping() {
        var s = window.getSelection();
        if (!s.rangeCount)
            return;
        var r = s.getRangeAt(0);
        s.removeAllRanges();
        s.addRange(r);
    }

    // Takes the changes [i, text, i, text, ...] from fbReplaceData and keeps them as a
    // record: the nodes with their texts before and after. Returns the record's number,
    // or -1 when the changes cannot be read.
    function prepare() {
        var data = window.fbReplaceData;
        var changes = data && data.changes;
        if (!changes || typeof changes.length !== "number")
            return -1;
        var record = { nodes: [], before: [], after: [] };
        for (var k = 0; k + 1 < changes.length; k += 2) {
            var node = nodes[changes[k]];
            if (!node)
                return -1;
            record.nodes.push(node);
            record.before.push(node.data);
            record.after.push(String(changes[k + 1]));
        }
        records.push(record);
        return records.length - 1;
    }

    // Puts the texts after (redo) or before (undo) the change of record `id` back.
    function apply(id, forward) {
        var record = records[id];
        if (!record)
            return false;
        closeTyping();
        var texts = forward ? record.after : record.before;
        for (var k = 0; k < record.nodes.length; ++k)
            record.nodes[k].data = texts[k];
        return true;
    }

    window.fbReplace = {
        collect: collect,
        selection: selection,
        select: select,
        prepare: prepare,
        apply: apply
    };
    return true;
})();
