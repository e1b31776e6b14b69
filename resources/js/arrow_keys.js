// The web engine's caret moves pass over a paragraph whose only content is the hidden
// line break of an empty paragraph. Around each arrow key the text view records where
// the caret was (fbArrowStart) and afterwards (fbArrowEnd) puts it into the first empty
// paragraph that the move passed over, in the direction of the move.
function fbArrowBlock(node) {
    for (var n = node; n; n = n.parentNode) {
        if (n.nodeType === 1 && (n.tagName === 'P' || n.tagName === 'FB:DATE'))
            return n;
    }
    return null;
}

function fbArrowEmpty(e) {
    return !/\S/.test(e.textContent) && !e.querySelector('img') && e.offsetHeight > 0;
}

function fbArrowStart() {
    var s = window.getSelection();
    window.fbArrowFrom = s.rangeCount
        ? { node: s.anchorNode, offset: s.anchorOffset, block: fbArrowBlock(s.anchorNode) }
        : null;
}

function fbArrowEnd(forward) {
    var from = window.fbArrowFrom;
    window.fbArrowFrom = null;
    var s = window.getSelection();
    if (!from || !from.block || !s.rangeCount || !document.body.contains(from.block))
        return false;
    var to = fbArrowBlock(s.anchorNode);
    var still = s.anchorNode === from.node && s.anchorOffset === from.offset;
    if (to === from.block && !still)
        return false;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT, {
        acceptNode: function (n) {
            return n.tagName === 'P' || n.tagName === 'FB:DATE'
                ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
        }
    }, false);
    walker.currentNode = from.block;
    for (var b = forward ? walker.nextNode() : walker.previousNode(); b;
         b = forward ? walker.nextNode() : walker.previousNode()) {
        if (b === to || b.contains(s.anchorNode))
            return false;
        if (!fbArrowEmpty(b))
            return false;
        var range = document.createRange();
        range.setStart(b, 0);
        range.collapse(true);
        s.removeAllRanges();
        s.addRange(range);
        return true;
    }
    return false;
}
