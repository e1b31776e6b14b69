// The walk of export.js in steps, for a save that must not hold up typing: evaluating
// this script starts a walk of the live document and leaves the function
// fbExportStep(ms) in the page. Each call reports nodes to `handler` in document
// order (attributes before an element's start, text and comment data) for about `ms`
// milliseconds and returns true once the whole document has been reported. The caller
// drops the walk when the document changes between two steps.
(function () {
    var node = document;
    var entering = true;
    var done = false;
    window.fbExportStep = function (budget) {
        var start = Date.now();
        var count = 0;
        while (!done) {
            if (entering) {
                var name = node.nodeName;
                entering = false;
                if (name === "#text") {
                    handler.onTxt(node.data);
                } else if (name === "#comment") {
                    handler.onCom(node.data);
                } else if (node.nodeType === 1 || node.nodeType === 9) {
                    if (node.nodeType === 1) {
                        var attributes = node.attributes;
                        for (var i = 0; i < attributes.length; i++)
                            handler.onAttr(attributes[i].name, attributes[i].value);
                    }
                    handler.onNew(name);
                    if (node.firstChild) {
                        node = node.firstChild;
                        entering = true;
                    } else {
                        handler.onEnd(name);
                    }
                }
            }
            if (!entering) {
                // `node` is complete: on to its next sibling, or close its parent.
                if (node === document) {
                    done = true;
                } else if (node.nextSibling) {
                    node = node.nextSibling;
                    entering = true;
                } else {
                    node = node.parentNode;
                    handler.onEnd(node.nodeName);
                }
            }
            if (++count % 128 === 0 && Date.now() - start >= budget)
                break;
        }
        return done;
    };
})();
