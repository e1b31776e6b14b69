// Around one edit of the user (a key, Cut, Paste) the text view watches for note
// references the edit takes out of the document. fbNoteWatchStart() begins to collect
// the nodes removed from the body; fbNoteWatchEnd() stops and gives the ids of the notes
// whose references (links with type "note") went, when no link of the document leads to
// them any more. The engine moves nodes when it joins paragraphs: a link removed and put
// back elsewhere still counts as a reference.
(function () {
    if (typeof window.fbNoteWatchStart === "function")
        return true;

    var observer = null;
    // The engine hands the records over when the edit's event is done, before the text
    // view asks for them; what it handed over waits here.
    var delivered = [];

    function addRemoved(node, found) {
        if (node.nodeType !== 1)
            return;
        var links = node.tagName === "A" ? [node] : node.getElementsByTagName("a");
        for (var i = 0; i < links.length; ++i) {
            var href = links[i].getAttribute("href");
            if (links[i].getAttribute("type") === "note" && href && href.charAt(0) === "#"
                    && href.length > 1)
                found[href.substr(1)] = true;
        }
    }

    window.fbNoteWatchStart = function () {
        if (observer)
            observer.disconnect();
        delivered = [];
        observer = new MutationObserver(function (records) {
            delivered.push.apply(delivered, records);
        });
        observer.observe(document.body, { childList: true, subtree: true });
        return true;
    };

    window.fbNoteWatchEnd = function () {
        if (!observer)
            return [];
        var records = delivered.concat(observer.takeRecords());
        observer.disconnect();
        observer = null;
        delivered = [];
        var found = Object.create(null);
        var any = false;
        for (var i = 0; i < records.length; ++i) {
            var removed = records[i].removedNodes;
            for (var j = 0; j < removed.length; ++j)
                addRemoved(removed[j], found);
        }
        for (var id in found) {
            any = true;
            break;
        }
        if (!any)
            return [];
        // Every link left, of any type, still refers to its target.
        var links = document.body.getElementsByTagName("a");
        for (var k = 0; k < links.length; ++k) {
            var href = links[k].getAttribute("href");
            if (href && href.charAt(0) === "#")
                delete found[href.substr(1)];
        }
        var result = [];
        for (var name in found)
            result.push(name);
        return result;
    };
    return true;
})();
