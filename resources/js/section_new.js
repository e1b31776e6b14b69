// Wraps the element children of `elem` from index `start` to `end` (inclusive) into a
// new element named `tag` and puts a collapsed caret just before the first of them.
function f(elem, tag, start, end) {
    start = $(elem).children().get(start);
    end = $(elem).children().get(end);
    var range = document.createRange();
    range.setStartBefore(start);
    range.setEndAfter(end);
    var block = document.createElement(tag);
    range.surroundContents(block);
    range.setStartBefore(start);
    range.setEndBefore(start);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
}
