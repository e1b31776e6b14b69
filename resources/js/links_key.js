// What the Footnotes panel lists of the page's links, as one string: their number,
// then each link's target, type and text. The panel compares it to decide whether the
// list must be made anew.
(function () {
    var links = document.body ? document.body.getElementsByTagName('a') : [];
    var parts = [];
    for (var i = 0; i < links.length; ++i) {
        var a = links[i];
        parts.push((a.getAttribute('href') || '') + '\u0001' + (a.getAttribute('type') || '')
                   + '\u0001' + a.textContent);
    }
    return links.length + '\u0002' + parts.join('\u0002');
})()
