// Location strings: the path of a node from the document element as "TAG=n" parts,
// TAG being the parent's tag name and n the node's index among the parent's element
// children (-1 for a node that is not an element, such as a text node).
function location(e) {
    $.fn.reverse = [].reverse;
    return $(e).parents().addBack().map(function () {
        var parent = this.parentNode;
        if (!parent || !parent.tagName)
            return null;
        return parent.tagName + "=" + $(parent).children().index(this);
    }).get().join(",");
}

// A jQuery expression, as text, that finds the node again.
function locator(node) {
    if (node === undefined)
        return "undefined";
    function path(node) {
        if (node.tagName === "HTML")
            return "$('html')";
        var parent = node.parentNode;
        if (node.nodeName === "#text")
            return path(parent) + ".contents().eq(" + $(parent).contents().index(node) + ")";
        return path(parent) + ".children().eq(" + $(parent).children().index(node) + ")";
    }
    return path(node) + ".get(0)";
}
