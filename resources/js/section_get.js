// The body or section that encloses the selection and the range of its children that
// the selection touches: "location|first,last|start locator,offset,end locator,offset".
// No result when there is no selection or it is not inside a body.
(function () {
    var selection = window.getSelection();
    if (selection.rangeCount === 0)
        return undefined;
    var range = selection.getRangeAt(0);
    var root = range.commonAncestorContainer;
    for (;;) {
        if (!root || root.tagName === "BODY")
            return undefined;
        if (root.tagName === "FB:BODY" || root.tagName === "FB:SECTION")
            break;
        root = root.parentNode;
    }
    function below(node) {
        while (node && node.parentNode !== root)
            node = node.parentNode;
        return node;
    }
    var start = below(range.startContainer);
    var end = below(range.endContainer);
    if (!start || !end)
        return undefined;
    var children = $(root).children();
    return location(root) + "|" + children.index(start) + "," + children.index(end) + "|"
        + locator(range.startContainer) + "," + range.startOffset + ","
        + locator(range.endContainer) + "," + range.endOffset;
})();
