// Code markup (the page's tt elements) on the selection.
// fbCodeAt(): whether the start of the selection stands in code.
// fbCodeTarget(): what toggling would change, as "location of the block|start path,
// offset,end path,offset|1 to mark or 0 to unmark"; no result when there is nothing to
// change. A path gives the child node positions from the block down to a node.
// fbCodeToggle(block, range, mark): makes that change in `block` (or in a copy of it
// standing in the document) and selects the text it changed; false when nothing changed.

function fbIsBlock(node) {
    return node.nodeType === 1
        && (node.tagName === "P" || node.tagName === "BODY" || node.tagName.indexOf("FB:") === 0);
}

function fbInCode(node) {
    for (; node && node.nodeType !== 9; node = node.parentNode) {
        if (node.nodeType !== 1)
            continue;
        if (node.tagName === "TT")
            return true;
        if (fbIsBlock(node))
            return false;
    }
    return false;
}

// Code only goes around text of paragraphs, never around the blank between blocks.
function fbInParagraph(node) {
    for (node = node.parentNode; node && node.nodeType === 1; node = node.parentNode) {
        if (fbIsBlock(node))
            return node.tagName === "P";
    }
    return false;
}

function fbCodeAt() {
    var selection = window.getSelection();
    return selection.rangeCount > 0 && fbInCode(selection.getRangeAt(0).startContainer);
}

// The pieces of text the range covers that are not code yet.
function fbCodeTexts(range) {
    var result = [];
    var root = range.commonAncestorContainer;
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null, false);
    for (var node = root.nodeType === 3 ? root : walker.nextNode(); node; node = walker.nextNode()) {
        if (!range.intersectsNode(node))
            continue;
        var start = node === range.startContainer ? range.startOffset : 0;
        var end = node === range.endContainer ? range.endOffset : node.length;
        if (start < end && fbInParagraph(node) && !fbInCode(node))
            result.push({ node: node, start: start, end: end });
    }
    return result;
}

// The code elements around the ends of the range and inside it.
function fbCodeElements(range) {
    var result = [];
    function add(node) {
        for (; node && !fbIsBlock(node); node = node.parentNode) {
            if (node.nodeType === 1 && node.tagName === "TT" && result.indexOf(node) < 0)
                result.push(node);
        }
    }
    add(range.startContainer);
    add(range.endContainer);
    var root = range.commonAncestorContainer;
    if (root.nodeType === 1) {
        var list = root.getElementsByTagName("tt");
        for (var i = 0; i < list.length; ++i) {
            if (range.intersectsNode(list[i]) && result.indexOf(list[i]) < 0)
                result.push(list[i]);
        }
    }
    return result;
}

function fbCodePath(root, node) {
    var path = [];
    for (; node !== root; node = node.parentNode) {
        if (!node)
            return null;
        var i = 0;
        for (var c = node.previousSibling; c; c = c.previousSibling)
            ++i;
        path.unshift(i);
    }
    return path.join(".");
}

function fbCodeNode(root, path) {
    var node = root;
    var parts = path === "" ? [] : path.split(".");
    for (var i = 0; node && i < parts.length; ++i)
        node = node.childNodes[parseInt(parts[i], 10)];
    return node;
}

function fbCodeTarget() {
    var selection = window.getSelection();
    if (selection.rangeCount === 0)
        return undefined;
    var range = selection.getRangeAt(0);
    var mark = !fbInCode(range.startContainer);
    if ((mark ? fbCodeTexts(range) : fbCodeElements(range)).length === 0)
        return undefined;
    var root = range.commonAncestorContainer;
    while (root && !fbIsBlock(root))
        root = root.parentNode;
    if (!root || root.tagName === "BODY")
        return undefined;
    var start = fbCodePath(root, range.startContainer);
    var end = fbCodePath(root, range.endContainer);
    if (start === null || end === null)
        return undefined;
    return location(root) + "|" + start + "," + range.startOffset + "," + end + ","
        + range.endOffset + "|" + (mark ? 1 : 0);
}

function fbCodeToggle(block, where, mark) {
    var parts = where.split(",");
    var startNode = fbCodeNode(block, parts[0]);
    var endNode = fbCodeNode(block, parts[2]);
    if (!startNode || !endNode)
        return false;
    var range = document.createRange();
    try {
        range.setStart(startNode, parseInt(parts[1], 10));
        range.setEnd(endNode, parseInt(parts[3], 10));
    } catch (e) {
        return false;
    }
    var first = null;
    var last = null;
    if (mark) {
        var texts = fbCodeTexts(range);
        for (var i = 0; i < texts.length; ++i) {
            var text = texts[i].node;
            if (texts[i].end < text.length)
                text.splitText(texts[i].end);
            if (texts[i].start > 0)
                text = text.splitText(texts[i].start);
            var code = document.createElement("tt");
            text.parentNode.insertBefore(code, text);
            code.appendChild(text);
            // Code next to code is one piece.
            var before = code.previousSibling;
            if (before && before.nodeType === 1 && before.tagName === "TT") {
                while (code.firstChild)
                    before.appendChild(code.firstChild);
                code.parentNode.removeChild(code);
                code = before;
            }
            var after = code.nextSibling;
            if (after && after.nodeType === 1 && after.tagName === "TT") {
                while (after.firstChild)
                    code.appendChild(after.firstChild);
                after.parentNode.removeChild(after);
            }
            if (!first)
                first = code;
            last = code;
        }
    } else {
        var elements = fbCodeElements(range);
        for (var j = 0; j < elements.length; ++j) {
            var element = elements[j];
            var parent = element.parentNode;
            if (!parent)
                continue;
            if (element.firstChild) {
                if (!first)
                    first = element.firstChild;
                last = element.lastChild;
            }
            while (element.firstChild)
                parent.insertBefore(element.firstChild, element);
            parent.removeChild(element);
        }
    }
    if (!first) {
        return !mark && elements.length > 0;
    }
    var selected = document.createRange();
    if (mark) {
        selected.setStart(first, 0);
        selected.setEnd(last, last.childNodes.length);
    } else {
        selected.setStartBefore(first);
        selected.setEndAfter(last);
    }
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(selected);
    return true;
}
