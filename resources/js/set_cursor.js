// Run with an element as `this`: scrolls to it and puts a collapsed caret at the start
// of its content.
(function (element) {
    // The body starts at the top; asking for its offset would lay out the whole book.
    window.scrollTo(0, element === document.body ? 0 : element.offsetTop);
    var range = document.createRange();
    range.setStart(element, 0);
    range.setEnd(element, 0);
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    selection.collapseToStart();
})(this);
