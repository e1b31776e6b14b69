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
