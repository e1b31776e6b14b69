// Where a footnote link goes: the end of the selection, inside the paragraph of the
// document's body that holds it, but after any link there, since links do not nest.
// Gives a collapsed range there, or null when the selection is not in such a paragraph.
function notePlace(body) {
    var selection = window.getSelection();
    if (!selection.rangeCount)
        return null;
    var range = selection.getRangeAt(0).cloneRange();
    range.collapse(false);
    var para = null;
    var link = null;
    var n = range.startContainer;
    for (; n && n !== body; n = n.parentNode) {
        if (n.nodeType !== 1 || para)
            continue;
        if (n.tagName === 'A')
            link = n;
        else if (n.tagName === 'P')
            para = n;
    }
    if (!n || !para)
        return null;
    if (link) {
        range.setStartAfter(link);
        range.collapse(true);
    }
    return range;
}

// Puts a new empty link at that place and gives its position among the links of the
// document; -1 when there is no such place.
function noteLink(body) {
    var range = notePlace(body);
    if (!range)
        return -1;
    var a = document.createElement('a');
    range.insertNode(a);
    return Array.prototype.indexOf.call(document.getElementsByTagName('a'), a);
}

// Puts the caret right after the element, so that typing goes on behind the link.
function caretAfter(e) {
    var range = document.createRange();
    range.setStartAfter(e);
    range.collapse(true);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
}
