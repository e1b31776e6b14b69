// Whitespace between blocks lives in text nodes, which element handles cannot reach.
// A command that takes an element out remembers how many such nodes stood between it
// and the element before it (gapBefore) and, putting the element back next to that
// element, steps over the same number again (skipGap), so that the markup comes back
// exactly as it was.
function gapBefore(e) {
    var n = 0;
    for (var s = e.previousSibling; s && s.nodeType !== 1; s = s.previousSibling)
        ++n;
    return n;
}

function skipGap(e, n) {
    for (var i = 0; i < n && e.nextSibling && e.nextSibling.nodeType !== 1; ++i)
        e.parentNode.insertBefore(e.nextSibling, e);
}

// Whether the element holds, directly, text other than white space or a comment: content
// that element handles cannot move.
function looseContent(e) {
    for (var n = e.firstChild; n; n = n.nextSibling) {
        if (n.nodeType === 8 || (n.nodeType === 3 && /\S/.test(n.nodeValue)))
            return true;
    }
    return false;
}
